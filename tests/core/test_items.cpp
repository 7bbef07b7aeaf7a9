// Item drawing through the page renderer: the 2-pixel minimum, turned rectangles and
// ellipses, skipped items, text sizing on the screen, grey bars on the navigator, the print
// variant and the white strip of the facing page on the print page bitmap.
#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "book/booktype.h"
#include "render/pagerenderer.h"
#include "render/textlayout.h"
#include "render/verticalshaper.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Item colours keep red in the low byte and blue in the third, while QRgb keeps red in the third.
// The value 0x000000FF therefore fills with red as an item colour but would read as blue in a
// QRgb, which is why pixel checks use the separate constants below.
constexpr std::uint32_t kRed = 0x000000FF;  // COLORREF
constexpr std::uint32_t kBlue = 0x00FF0000;
const QRgb kWhitePx = qRgb(255, 255, 255);
const QRgb kRedPx = qRgb(255, 0, 0);
const QRgb kBluePx = qRgb(0, 0, 255);

// Each test adds items to the model's list, runs one drawing pass and reads single pixels or item
// fields back. The list already holds an entry at index 0, so the first item a test adds is
// items[1] and the second is items[2].
class ItemsTest : public ModelTest {
  protected:
    void SetUp() override {
        f->book().bookTypeName = QStringLiteral("Basic");
        f->book().currentPage = 0;
        // Called once the book type and page are set; tests that move to another page or side call
        // it again afterwards.
        f->book().setTavType();
        f->view().canvasWidth = 800;
        f->view().canvasHeight = 600;
        r = std::make_unique<PageRenderer>(*f);
    }
    // Screen pass of the items alone, onto a white back buffer with the screen origin.
    void drawScreenItems() {
        // DrawItems runs here without MPaint, so the buffer, its fill and the origin have to be
        // prepared by hand first. On the 800 × 600 canvas items are placed from (400, 300).
        r->backBuffer = QImage(f->view().canvasWidth, f->view().canvasHeight, QImage::Format_RGB32);
        r->backBuffer.fill(Qt::white);
        r->originX = r->cPosX();
        r->originY = r->cPosY();
        // The painter is local: its destruction on return ends painting on the buffer before px()
        // reads it.
        QPainter p;
        r->BeginTargetPainter(p, dtScreen);
        r->DrawItems(p, dtScreen);
    }
    // The reference points into a vector, so the next add() may invalidate it. Tests that need the
    // item after drawing fetch it again by index.
    TItemStatus& add(const TItemStatus& it) {
        f->list().items.push_back(it);
        return f->list().items.back();
    }
    // Centre and size are in page units and the angle is in degrees; a positive angle turns
    // counter-clockwise on the screen.
    TItemStatus shape(int kind, int cx, int cy, int w, int h, int angle, std::uint32_t color) {
        TItemStatus it = makeItem(kind, cx, cy, w, h);
        it.angle = angle;
        it.color = color;
        return it;
    }
    QRgb px(int x, int y) const { return r->backBuffer.pixel(x, y); }
    std::unique_ptr<PageRenderer> r;
};

// Screen at zoom level 5: 10/46 pixels per unit, origin at (400, 300).

TEST_F(ItemsTest, ZeroWidthRectangleIsATwoPixelSliver) {
    add(shape(kRectangle, 0, 0, 0, 460, 0, kRed));   // 0 × 100 pixels
    add(shape(kEllipse, 460, 0, 460, 0, 0, kBlue));  // 100 × 0 pixels, 100 px right
    drawScreenItems();
    // Two pixels wide, centred on the item's centre.
    for (int y : {260, 300, 340}) {
        // A width of 0 is widened to the columns 399 and 400, on both sides of x = 400. The rows
        // 260 to 340 lie well within the 100-pixel height, which runs from 250 to 350.
        EXPECT_EQ(px(398, y), kWhitePx) << y;
        EXPECT_EQ(px(399, y), kRedPx) << y;
        EXPECT_EQ(px(400, y), kRedPx) << y;
        EXPECT_EQ(px(401, y), kWhitePx) << y;
    }
    // The flat ellipse keeps a 2-pixel-high band through its middle.
    EXPECT_EQ(px(500, 298), kWhitePx);
    // The centre is 460 × 10/46 = 100 pixels right of the origin, so x = 500 probes the middle of
    // the band, away from its rounded ends.
    EXPECT_EQ(px(500, 299), kBluePx);
    EXPECT_EQ(px(500, 300), kBluePx);
    EXPECT_EQ(px(500, 301), kWhitePx);
}

TEST_F(ItemsTest, RectangleTurnsCounterClockwiseAboutItsCentre) {
    // 920 × 460 units = 200 × 100 pixels.
    add(shape(kRectangle, 0, 0, 920, 460, 90, kRed));
    drawScreenItems();
    // After a quarter turn the 200-pixel side stands upright and reaches 100 pixels up and down,
    // the 100-pixel side 50 pixels left and right. Each probe sits 5 pixels inside or outside
    // those edges. The direction shows only in the 30-degree test, since a quarter turn either way
    // fills the same pixels.
    EXPECT_EQ(px(400, 300 + 95), kRedPx);
    EXPECT_EQ(px(400, 300 - 95), kRedPx);
    EXPECT_EQ(px(400, 300 + 105), kWhitePx);
    EXPECT_EQ(px(400 + 45, 300), kRedPx);
    EXPECT_EQ(px(400 + 55, 300), kWhitePx);
}

TEST_F(ItemsTest, TurnedRectangleCorners) {
    add(shape(kRectangle, 0, 0, 920, 460, 30, kRed));
    drawScreenItems();
    // BoxCorners takes pixels and radians, whereas the item holds units and degrees. The top-right
    // corner starts 100 right of and 50 above the centre; turned by 30 degrees it rises to 50 ×
    // 0.866 + 100 × 0.5 = 93 above, so y is about 207. The top-left corner sinks to about 307.
    const auto q = BoxCorners(200, 100, 0, 0, 30 * std::numbers::pi / 180, 1.0, 400, 300);
    // The unturned top-right corner went up: counter-clockwise.
    EXPECT_LT(q[1].y(), q[0].y());
    EXPECT_LT(q[1].y(), 300 - 50);
    for (const QPoint& c : q) {
        // The probes move 4 pixels along the diagonal. That is about 1.8 pixels from the long edge
        // (4 × 50 / 112), enough to clear the rounding of the corners to whole pixels.
        const QPointF toCentre = QPointF(400, 300) - QPointF(c);
        const QPointF unit = toCentre / std::hypot(toCentre.x(), toCentre.y());
        const QPoint in = (QPointF(c) + unit * 4).toPoint();
        const QPoint out = (QPointF(c) - unit * 4).toPoint();
        EXPECT_EQ(px(in.x(), in.y()), kRedPx) << c.x() << "," << c.y();
        EXPECT_EQ(px(out.x(), out.y()), kWhitePx) << c.x() << "," << c.y();
    }
}

TEST_F(ItemsTest, EllipseFollowsItsAngle) {
    add(shape(kEllipse, -920, 0, 920, 460, 0, kRed));   // centre 200 px left, flat
    add(shape(kEllipse, 920, 0, 920, 460, 90, kBlue));  // centre 200 px right, standing
    drawScreenItems();
    EXPECT_EQ(px(200 + 95, 300), kRedPx);
    EXPECT_EQ(px(200, 300 + 45), kRedPx);
    EXPECT_EQ(px(200, 300 + 55), kWhitePx);
    // Standing, the ellipse has half axes of 50 across and 100 down. The last probe at (48, 97)
    // from the centre is inside the bounding box but gives 0.92 + 0.94 = 1.86 in the ellipse
    // equation, well over 1.
    EXPECT_EQ(px(600, 300 + 95), kBluePx);
    EXPECT_EQ(px(600 + 55, 300), kWhitePx);
    EXPECT_EQ(px(600 + 45, 300), kBluePx);
    // The box corners stay outside the ellipse.
    EXPECT_EQ(px(600 + 48, 300 + 97), kWhitePx);
}

TEST_F(ItemsTest, LaterItemsCoverEarlierOnes) {
    add(shape(kRectangle, 0, 0, 460, 460, 0, kRed));
    add(shape(kRectangle, 230, 0, 460, 460, 0, kBlue));
    drawScreenItems();
    // Red covers x from 350 to 450 and blue from 400 to 500. Only red is present at 390; both are
    // at 430, where the later one must win.
    EXPECT_EQ(px(390, 300), kRedPx);
    EXPECT_EQ(px(430, 300), kBluePx);
}

TEST_F(ItemsTest, PhotosAreDrawnInStackingOrder) {
    // The full image and the thumbnail have the same green, so the result does not depend on which
    // of the two the screen pass picks.
    f->pages().cache.addImage(solidImage(40, 30, qRgb(0, 200, 0)));
    f->pages().cache.THaddImage(solidImage(20, 15, qRgb(0, 200, 0)));
    add(shape(kRectangle, 0, 0, 460, 460, 0, kRed));
    TItemStatus photo = makeItem(kPhoto, 230, 0, 460, 460);
    photo.imageNo = 1;
    add(photo);
    drawScreenItems();
    EXPECT_EQ(px(390, 300), kRedPx);
    EXPECT_EQ(px(430, 300), qRgb(0, 200, 0));
}

TEST_F(ItemsTest, ItemWhollyOutsideThePageIsSkipped) {
    // The cover is 2570 units wide: an item 4000 units to the left is not laid out at all.
    TItemStatus text = makeItem(kText, -4000, 0, 777, 35);
    text.text = QStringLiteral("一\r\n二");
    add(text);
    TItemStatus inside = makeItem(kText, 0, 0, 777, 35);
    inside.text = QStringLiteral("一\r\n二");
    add(inside);
    drawScreenItems();
    // Drawing on the screen refits a text item's box and line count. The stored 777 and 1 survive
    // only because the first item was skipped; its twin on the page gets 2 lines and a new width.
    EXPECT_EQ(f->list().items[1].width, 777);
    EXPECT_EQ(f->list().items[1].lineCount, 1);
    EXPECT_EQ(f->list().items[2].lineCount, 2);
    EXPECT_NE(f->list().items[2].width, 777);
}

TEST_F(ItemsTest, NewTextWithThreeLinesMeasures141Units) {
    TItemStatus it = makeItem(kText, 100, 200, 50, 35);
    it.text = QStringLiteral("新しい文字\r\n二行目\r\n三行目");
    add(it);
    r->MPaint(dtScreen);
    const TItemStatus& t = f->list().items[1];
    EXPECT_EQ(t.lineCount, 3);
    // One cell of 35 units plus two line pitches of 53: 35 + 106 = 141. The box of 50 × 35 given
    // at the start is replaced, while the centre stays where it was.
    EXPECT_EQ(t.height, 141);
    EXPECT_EQ(t.width, Round(TextShaper::instance().lineExtent(t.fontName, false,
                                                               QStringLiteral("新しい文字"), 35)));
    EXPECT_EQ(t.centerX, 100);
    EXPECT_EQ(t.centerY, 200);
}

TEST_F(ItemsTest, NavigatorDrawsGreyBarsAndKeepsTheItem) {
    QImage thumb(80, 60, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    r->navScale = bookTypeNavScale(f->book().bookTypeName);  // 0.023: a 35-unit cell is 1 pixel
    // The renderer is given the address of a local image, so thumb has to outlive the MPaint call.
    r->navigatorImages[0] = &thumb;
    TItemStatus it = makeItem(kText, 0, 0, 1234, 35);
    it.text = QStringLiteral("新しい文字新しい文字新しい文字\r\n二行目");
    it.lineCount = 2;
    add(it);
    const TItemStatus before = f->list().items[1];
    r->MPaint(dtNavigator);
    // Unlike the screen pass, the navigator must not refit the box: the width of 1234 does not
    // match the text and has to survive.
    EXPECT_EQ(f->list().items[1], before);
    int grey = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            if (thumb.pixel(x, y) == qRgb(0x80, 0x80, 0x80)) ++grey;
    EXPECT_GT(grey, 8);
    // Two lines of 2-pixel bars: four grey rows at the thumbnail centre.
    EXPECT_EQ(thumb.pixel(40, 28), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(thumb.pixel(40, 31), qRgb(0x80, 0x80, 0x80));
    EXPECT_NE(thumb.pixel(40, 26), qRgb(0x80, 0x80, 0x80));
    EXPECT_NE(thumb.pixel(40, 33), qRgb(0x80, 0x80, 0x80));
}

TEST_F(ItemsTest, ScaleToolAfterCtrlShortcutDropsTextFromTheSelection) {
    TItemStatus text = makeItem(kText, 0, 0, 100, 35);
    text.selected = true;
    add(text);
    TItemStatus rect = shape(kRectangle, 100, 100, 100, 100, 0, kRed);
    rect.selected = true;
    add(rect);
    f->list().anySelected = true;
    f->editor().setToolMode(kToolScale);
    // Drawing itself can change the selection. While this flag is set the text stays selected
    // under the scale tool; once it is cleared, the next pass deselects the text, keeps the
    // rectangle and asks for a new scale anchor.
    r->overlay.ctrlReleased = true;
    drawScreenItems();
    EXPECT_TRUE(f->list().items[1].selected);
    EXPECT_FALSE(r->overlay.rearmScaleAnchor);
    r->overlay.ctrlReleased = false;
    drawScreenItems();
    EXPECT_FALSE(f->list().items[1].selected);
    EXPECT_TRUE(f->list().items[2].selected);
    EXPECT_TRUE(f->list().anySelected);
    EXPECT_TRUE(r->overlay.rearmScaleAnchor);
}

TEST_F(ItemsTest, VerticalTextColumnsRightToLeftOnScreen) {
    f->view().zoomLevel = 8;  // 10/26 pixels per unit
    TItemStatus it = makeItem(kText, 0, 0, 35, 100);
    it.fontName = QStringLiteral("@ＭＳ ゴシック");
    it.text = QStringLiteral("国国国\r\n国");
    it.fontSize = 104;   // 40 pixels
    it.linePitch = 156;  // 60 pixels
    it.lineCount = 2;
    add(it);
    drawScreenItems();
    EXPECT_EQ(f->list().items[1].width, 104 + 156);
    // Returns the bounding box of the dark pixels in an area. Faint antialiased edges of grey 160
    // or more are left out, and an area without ink gives an invalid rectangle, hence the check
    // before the centres are used.
    auto inkIn = [&](QRect area) {
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(px(x, y)) < 160) ink |= QRect(x, y, 1, 1);
        return ink;
    };
    const QRect right = inkIn(QRect(400, 0, 400, 600));
    const QRect left = inkIn(QRect(0, 0, 400, 600));
    ASSERT_TRUE(right.isValid() && left.isValid());
    // The box is 260 units = 100 pixels wide, from 350 to 450. The first 40-pixel column is
    // centred at 450 − 20 = 430 and the second one pitch of 60 further left at 370.
    EXPECT_NEAR(right.center().x(), 430, 3);
    EXPECT_NEAR(left.center().x(), 370, 3);
    EXPECT_GT(right.height(), 2 * left.height());
}

TEST_F(ItemsTest, ExtremeFieldsFromAFileDrawWithoutFault) {
    // Fields a damaged page file may carry: every target draws them without overflow.
    const int big = 2147483647, small = -2147483647 - 1;
    const int values[] = {big, small, 0, -1, 1, 100000000};
    for (int kind : {kText, kEllipse, kRectangle}) {
        for (int v : values) {
            TItemStatus it = makeItem(kind, 0, 0, v, v);
            // An item centred at the largest value would lie outside the page and be skipped, so
            // that case is centred at 10 to get its other fields used.
            it.centerX = v == big ? 10 : v;
            it.fontSize = v;
            it.linePitch = v == big ? small : big;
            it.lineCount = v;
            it.angle = v;
            it.text = QStringLiteral("一\r\n二\r\n三");
            add(it);
            TItemStatus vertical = it;
            vertical.fontName = QStringLiteral("@ＭＳ 明朝");
            add(vertical);
        }
    }
    // The screen pass rewrites text items, so the list is restored from this copy before each
    // further target; otherwise that target would see values already brought into range.
    const std::vector<TItemStatus> items = f->list().items;
    drawScreenItems();
    QImage thumb(80, 60, QImage::Format_RGB32);
    r->navScale = 0.023;
    r->navigatorImages[0] = &thumb;
    f->list().items = items;
    r->MPaint(dtNavigator);
    f->list().items = items;
    f->book().currentPage = 3;
    f->book().pageSide = 1;
    f->book().setTavType();
    r->printBitmap = QImage(200, 100, QImage::Format_RGB32);
    r->printScaleX = r->printScaleY = 4.7;
    r->paperPx = QSize(200, 100);
    QPainter p;
    r->BeginTargetPainter(p, dtPrintBitmap);
    r->DrawItems(p, dtPrintBitmap);
    p.end();
    SUCCEED();
}

// ---- print page bitmap -------------------------------------------------------------------

class PrintItemsTest : public ItemsTest {
  protected:
    // One page of spread index 2 on a 300 × 200 bitmap; a left-hand page when side is 1.
    void preparePage(int page, int side) {
        f->book().currentPage = page;
        f->book().pageSide = side;
        f->book().setTavType();
        r->printBitmap = QImage(300, 200, QImage::Format_RGB32);
        // Black shows up any strip pixel that was not painted: white can then only come from
        // drawing.
        r->printBitmap.fill(Qt::black);
        r->printScaleX = r->printScaleY = 300.0 / 1480;
        r->paperPx = QSize(300, 200);
    }
    void drawPrintItems() {
        QPainter p;
        r->BeginTargetPainter(p, dtPrintBitmap);
        r->DrawItems(p, dtPrintBitmap);
    }
    QRgb bpx(int x, int y) const { return r->printBitmap.pixel(x, y); }
};

TEST_F(PrintItemsTest, FacingPageStripIsWhiteAfterTheItems) {
    // Strip: Round(300 / (1480 / 130)) = 26 pixels at the binding edge.
    preparePage(2, 1);
    // 4000 units are about 811 pixels, so the rectangle covers the whole bitmap and would hide the
    // strip if it were drawn later.
    add(shape(kRectangle, -700, 0, 4000, 4000, 0, kRed));
    TItemStatus text = makeItem(kText, -40, 0, 400, 141);
    text.text = QStringLiteral("国国国国国\r\n国\r\n国");
    text.lineCount = 3;
    add(text);  // reaches over the strip
    drawPrintItems();
    for (int y : {0, 100, 199}) {
        EXPECT_EQ(bpx(273, y), kRedPx) << y;
        EXPECT_EQ(bpx(274, y), kWhitePx) << y;
        EXPECT_EQ(bpx(299, y), kWhitePx) << y;
        EXPECT_EQ(bpx(0, y), kRedPx) << y;
    }
    // All 26 columns are scanned because text ink could land anywhere in them. ASSERT stops at the
    // first bad pixel instead of reporting thousands.
    for (int y = 0; y < 200; ++y)
        for (int x = 274; x < 300; ++x) ASSERT_EQ(bpx(x, y), kWhitePx) << x << "," << y;
}

TEST_F(PrintItemsTest, RightHandPageStripIsAtTheLeftEdge) {
    preparePage(2, 2);
    add(shape(kRectangle, 700, 0, 4000, 4000, 0, kRed));
    drawPrintItems();
    // Here the strip takes columns 0 to 25, the mirror image of the left-hand page, and the item
    // shows from column 26.
    EXPECT_EQ(bpx(0, 50), kWhitePx);
    EXPECT_EQ(bpx(25, 50), kWhitePx);
    EXPECT_EQ(bpx(26, 50), kRedPx);
    EXPECT_EQ(bpx(299, 50), kRedPx);
}

TEST_F(PrintItemsTest, CoverHasNoStrip) {
    preparePage(0, 0);
    // Replaces the scale set by preparePage, so it has to come after it: the cover's 2570 units
    // fill the 300 pixels.
    r->printScaleX = r->printScaleY = 300.0 / 2570;
    add(shape(kRectangle, 0, 0, 6000, 6000, 0, kRed));
    drawPrintItems();
    EXPECT_EQ(bpx(0, 50), kRedPx);
    EXPECT_EQ(bpx(299, 50), kRedPx);
}

TEST_F(PrintItemsTest, TextKeepsItsStoredBox) {
    preparePage(2, 2);
    // Overrides the black fill, which the ink scan below would otherwise count as text.
    r->printBitmap.fill(Qt::white);
    TItemStatus text = makeItem(kText, 700, 0, 333, 141);
    text.text = QStringLiteral("国\r\n国\r\n国");
    text.lineCount = 3;
    add(text);
    const TItemStatus before = f->list().items[1];
    drawPrintItems();
    EXPECT_EQ(f->list().items[1], before);
    // Drawn in its box: three lines of a cell 141 − 2 × 53 = 35 units (7 pixels).
    QRect ink;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (qGray(bpx(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    ASSERT_TRUE(ink.isValid());
    // The box is centred on the origin row, so its top is half its height above. Ink must stay
    // within the box yet span more than two pitches, which shows that all three lines were drawn.
    const int top = r->originY - r->ToPxY(dtPrintBitmap, 141) / 2;
    EXPECT_GE(ink.top(), top);
    EXPECT_LE(ink.bottom(), top + r->ToPxY(dtPrintBitmap, 141));
    EXPECT_GT(ink.height(), r->ToPxY(dtPrintBitmap, 2 * 53));
}

}  // namespace
}  // namespace tav::test
