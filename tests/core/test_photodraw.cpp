// Photo drawing: key colours per source, corner fills and turning direction, the size cap of
// turned photos, the print paths' error messages, and that cached renderings are exactly what
// rendering anew gives.
#include <QPainter>
#include <memory>

#include "imaging/jpeg.h"
#include "imaging/photodraw.h"
#include "render/pagerenderer.h"
#include "support/fixtures.h"
#include "support/testrenderer.h"

namespace tav::test {
namespace {

constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBackground = 0xFFFF00FF;

// A picture w x h whose left half is `left` and right half `right`.
QImage halves(int w, int h, QRgb left, QRgb right) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? left : right);
    return img;
}

// Screen at 0.1 pixel per unit (zoom level 2), page origin at (100, 75) of a 200 x 150 buffer.
// A photo of 400 x 200 units centred on the origin has the box (80, 65)-(120, 85).
class PhotoDrawTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        r->printBitmap = QImage(200, 150, QImage::Format_RGB32);
        r->printScaleX = r->printScaleY = 0.1;
    }
    TItemStatus& addPhoto(bool isBitmap, int angle, int w = 400, int h = 200) {
        TItemStatus it = makeItem(kPhoto, 0, 0, w, h);
        it.isBitmap = isBitmap;
        it.angle = angle;
        it.imageNo = 1;
        it.color = 0x00123456;
        f->list().items.push_back(it);
        return f->list().items.back();
    }
    void setPictures(const QImage& picture, const QImage& thumbnail) {
        f->pages().cache.clear();
        f->pages().cache.addImage(picture);
        f->pages().cache.THaddImage(thumbnail);
    }
    // Draws item 1 on the target over a magenta background and returns the target image.
    QImage draw(int target) {
        QImage* canvas = r->TargetCanvas(target);
        canvas->fill(kBackground);
        QPainter p;
        r->BeginTargetPainter(p, target);
        r->originX = 100;
        r->originY = 75;
        r->DrawPhotoItem(p, target, 0, 1, 0);
        p.end();
        return *r->TargetCanvas(target);
    }
};

TEST_F(PhotoDrawTest, UnturnedPhotoFillsExactlyItsBox) {
    setPictures(QImage(), halves(2, 1, kRed, kBlue));
    addPhoto(false, 0);
    const QImage out = draw(dtScreen);
    EXPECT_EQ(out.pixel(80, 65), kRed);
    EXPECT_EQ(out.pixel(99, 84), kRed);
    EXPECT_EQ(out.pixel(100, 65), kBlue);
    EXPECT_EQ(out.pixel(119, 84), kBlue);
    EXPECT_EQ(out.pixel(79, 70), kBackground);
    EXPECT_EQ(out.pixel(120, 70), kBackground);
    EXPECT_EQ(out.pixel(100, 64), kBackground);
    EXPECT_EQ(out.pixel(100, 85), kBackground);
    EXPECT_EQ(f->list().items[1].color, kColorWhite);
}

TEST_F(PhotoDrawTest, GreenIsTransparentOnlyForBitmapSourcedPhotos) {
    const QRgb green = 0xFF00FF00;
    struct Case {
        bool isBitmap;
        int angle;
        QRgb expectedOnGreen;
    };
    for (const Case c : {Case{true, 0, kBackground}, Case{true, 90, kBackground},
                         Case{false, 0, green}, Case{false, 90, green}}) {
        SCOPED_TRACE(testing::Message() << "bitmap " << c.isBitmap << " angle " << c.angle);
        f->list().items.resize(1);
        setPictures(QImage(), halves(2, 1, green, kBlue));
        addPhoto(c.isBitmap, c.angle);
        const QImage out = draw(dtScreen);
        // Turned a quarter counter-clockwise, the left half lies below the centre.
        const QPoint onGreen = c.angle == 0 ? QPoint(85, 75) : QPoint(100, 90);
        const QPoint onBlue = c.angle == 0 ? QPoint(115, 75) : QPoint(100, 60);
        EXPECT_EQ(out.pixel(onGreen), c.expectedOnGreen);
        EXPECT_EQ(out.pixel(onBlue), kBlue);
    }
}

TEST_F(PhotoDrawTest, TurnedPhotoCornersShowWhatLiesBelow) {
    for (bool isBitmap : {true, false}) {
        SCOPED_TRACE(isBitmap);
        f->list().items.resize(1);
        setPictures(QImage(), halves(2, 1, kRed, kBlue));
        addPhoto(isBitmap, 90);
        const QImage out = draw(dtScreen);
        // Upright the box reached (85, 75); turned a quarter it is 20 wide and 40 high.
        EXPECT_EQ(out.pixel(85, 75), kBackground);
        EXPECT_EQ(out.pixel(115, 75), kBackground);
        EXPECT_EQ(out.pixel(100, 60), kBlue);  // the right half turned to the top
        EXPECT_EQ(out.pixel(100, 90), kRed);
        EXPECT_EQ(out.pixel(100, 56), kBlue);
        // The S x S square reaches 2 pixels beyond the 40-pixel extent: still transparent.
        EXPECT_EQ(out.pixel(100, 53), kBackground);
    }
}

TEST_F(PhotoDrawTest, TurnedJpegLosesItsOwnCornerGreyOnScreenOnly) {
    setPictures(QImage(), halves(2, 1, kCornerGrey, kBlue));
    addPhoto(false, 0);
    EXPECT_EQ(draw(dtScreen).pixel(85, 75), kCornerGrey);  // unturned: stretched directly
    f->list().items[1].angle = 90;
    EXPECT_EQ(draw(dtScreen).pixel(100, 90), kBackground);
}

TEST_F(PhotoDrawTest, SizeCapShrinksTurnedPhotosOnceWithMessage) {
    struct Case {
        int angle, w, h, expW, expH, messages;
    };
    for (const Case c : {Case{30, 2400, 1800, 2000, 1500, 1}, Case{0, 2400, 1800, 2400, 1800, 0},
                         Case{10, 2500, 2500, 2000, 2000, 1}, Case{5, 1000, 2100, 952, 2000, 1},
                         Case{5, 2000, 2000, 2000, 2000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " angle " << c.angle);
        fb.clear();
        f->list().items.resize(1);
        setPictures(QImage(), halves(2, 2, kRed, kBlue));
        addPhoto(true, c.angle, c.w, c.h);
        draw(dtScreen);
        draw(dtNavigator);
        EXPECT_EQ(f->list().items[1].width, c.expW);
        EXPECT_EQ(f->list().items[1].height, c.expH);
        ASSERT_EQ(fb.count("information"), c.messages);
        if (c.messages) {
            EXPECT_EQ(fb.messages().front(),
                      QStringLiteral("拡大の上限(幅または高さが200mm)を超えました。"
                                     "最大サイズに自動的に変更します。"));
        }
    }
}

TEST_F(PhotoDrawTest, ScreenDrawsThumbnailPrintDrawsPicture) {
    setPictures(solidImage(4, 4, kRed), solidImage(2, 2, kBlue));
    addPhoto(true, 0);
    EXPECT_EQ(draw(dtScreen).pixel(100, 75), kBlue);
    EXPECT_EQ(draw(dtPrintBitmap).pixel(100, 75), kRed);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST_F(PhotoDrawTest, PrintedBitmapPhotoKeepsGreenTransparentAndUsesGreenCorners) {
    setPictures(halves(2, 1, 0xFF00FF00, kBlue), QImage(1, 1, QImage::Format_RGB32));
    TItemStatus& it = addPhoto(true, 90);
    QImage out = draw(dtPrintBitmap);
    EXPECT_EQ(out.pixel(100, 90), kBackground);
    EXPECT_EQ(out.pixel(85, 75), kBackground);
    EXPECT_EQ(out.pixel(100, 60), kBlue);
    // The corners are filled green whatever the key; with another key they show.
    it.transColor = 0x00FF0000;
    out = draw(dtPrintBitmap);
    EXPECT_EQ(out.pixel(85, 75), 0xFF00FF00u);
}

TEST_F(PhotoDrawTest, PrintPathErrorsAreReported) {
    // Bitmap-sourced photo whose picture slot is empty.
    addPhoto(true, 0);
    QImage out = draw(dtPrintBitmap);
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("画像エラー(エラーコード：31)")});
    EXPECT_EQ(out.pixel(100, 75), kBackground);
    // JPEG-sourced photo whose picture file is missing.
    fb.clear();
    f->list().items[1].isBitmap = false;
    f->list().items[1].photoNo = 7;
    out = draw(dtPrintBitmap);
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("画像エラー(エラーコード：30)")});
    EXPECT_EQ(out.pixel(100, 75), kBackground);
    // The screen-like paths draw nothing and say nothing for an empty slot.
    fb.clear();
    f->list().items[1].isBitmap = true;
    EXPECT_EQ(draw(dtScreen).pixel(100, 75), kBackground);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST_F(PhotoDrawTest, PrintedJpegPhotoIsReloadedFromThePhotoStore) {
    ASSERT_TRUE(ensureFolder(f->photoStorePath()));
    ASSERT_TRUE(
        saveJpeg(f->photoStorePath() + QStringLiteral("/3_.jpg"), solidImage(16, 16, 0xFF2080C0)));
    setPictures(solidImage(2, 2, kRed), solidImage(2, 2, kRed));
    TItemStatus& it = addPhoto(false, 0);
    it.photoNo = 3;
    const QRgb px = draw(dtPrintBitmap).pixel(100, 75);
    EXPECT_NEAR(qRed(px), 0x20, 3);
    EXPECT_NEAR(qGreen(px), 0x80, 3);
    EXPECT_NEAR(qBlue(px), 0xC0, 3);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST_F(PhotoDrawTest, PrintedTurnedJpegKeepsItsWhiteAsRed254) {
    ASSERT_TRUE(ensureFolder(f->photoStorePath()));
    ASSERT_TRUE(
        saveJpeg(f->photoStorePath() + QStringLiteral("/0_.jpg"), solidImage(16, 16, 0xFFFFFFFF)));
    addPhoto(false, 90);
    const QImage out = draw(dtPrintBitmap);
    // The 40 x 20 box turned a quarter: 20 x 40 from (90, 55); the corners stay transparent.
    EXPECT_EQ(out.pixel(100, 75), qRgb(254, 255, 255));
    EXPECT_EQ(out.pixel(90, 55), qRgb(254, 255, 255));
    EXPECT_EQ(out.pixel(109, 94), qRgb(254, 255, 255));
    EXPECT_EQ(out.pixel(85, 75), kBackground);
    EXPECT_EQ(out.pixel(100, 54), kBackground);
    EXPECT_EQ(out.pixel(110, 75), kBackground);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST_F(PhotoDrawTest, CachedRenderingIsReusedUntilThePictureChanges) {
    setPictures(QImage(), halves(2, 1, kRed, kBlue));
    addPhoto(true, 30);
    const QImage first = draw(dtScreen);
    const QImage second = draw(dtScreen);
    EXPECT_EQ(first, second);
    EXPECT_EQ(r->photoCache.renderCount(), 1u);
    f->pages().cache.thumbnail(1).fill(0xFF00FFFF);
    EXPECT_EQ(draw(dtScreen).pixel(100, 75), 0xFF00FFFFu);
    EXPECT_EQ(r->photoCache.renderCount(), 2u);
    // A picture that left the page image cache takes its renderings along at the next draw;
    // those of the pictures still there stay and are drawn without new work.
    EXPECT_EQ(r->photoCache.size(), 2);
    f->pages().cache.setPicture(2, halves(2, 1, kBlue, kRed));
    draw(dtScreen);
    EXPECT_EQ(r->photoCache.renderCount(), 2u);
    EXPECT_EQ(r->photoCache.size(), 1);
    f->pages().cache.setThumbnail(1, halves(2, 1, kBlue, kBlue));
    EXPECT_EQ(draw(dtScreen).pixel(100, 75), kBlue);
    EXPECT_EQ(r->photoCache.renderCount(), 3u);
    EXPECT_EQ(r->photoCache.size(), 1);
}

// A repaint makes the renderings of its photos before it draws, each distinct one once (on the
// processor's cores), and the drawing pass finds every one of them: nothing is rendered twice,
// and a repaint of the unchanged page renders nothing.
TEST_F(PhotoDrawTest, RepaintMakesEachRenderingOnceBeforeDrawing) {
    setPictures(QImage(), halves(4, 2, kRed, kBlue));
    f->pages().cache.setThumbnail(2, halves(4, 2, kBlue, kRed));
    addPhoto(false, 0);
    addPhoto(false, 0);             // the same rendering again
    addPhoto(true, 30);             // turned, keyed
    addPhoto(false, 15, 300, 100);  // turned JPEG photo of another picture
    f->list().items.back().imageNo = 2;
    addPhoto(false, 0).centerX = 40000;  // far off the paint box: never drawn
    r->MPaint(dtScreen);
    EXPECT_EQ(r->photoCache.renderCount(), 3u);
    const QImage first = r->backBuffer;
    r->MPaint(dtScreen);
    EXPECT_EQ(r->photoCache.renderCount(), 3u);
    EXPECT_EQ(r->backBuffer, first);
}

// A page load armed for the screen makes the renderings of the page's photos from the
// thumbnails it decodes; the repaint that follows renders nothing itself and shows the same
// screen as a renderer that made them all. An unarmed load leaves the work to the repaint.
TEST_F(PhotoDrawTest, LoadArmedForTheScreenMakesItsRenderings) {
    for (int page : {4, 3}) {
        f->book().currentPage = page;
        f->book().setTavType();
        f->list().items.resize(1);
        setPictures(halves(8, 6, kBackground, kRed), halves(4, 2, kRed, kBlue));
        f->pages().cache.addImage(halves(8, 6, kBlue, kBackground));
        f->pages().cache.THaddImage(halves(4, 2, kBlue, kRed));
        addPhoto(false, 0);
        addPhoto(false, 0).centerX = 300;  // the same rendering at another place
        addPhoto(true, 30);                // turned, keyed
        addPhoto(false, 15, 300, 100).imageNo = 2;
        addPhoto(false, 0).imageNo = 40;     // drawn from slot 1
        addPhoto(false, 0).centerX = 40000;  // off the paint box: never drawn
        if (page == 3) f->list().items.resize(3);
        ASSERT_TRUE(f->PbfSave(kPageFolder));
    }
    TestRenderer fresh(*f);
    for (int page : {4, 3, 4}) {
        r->renderScreenPhotosDuringNextLoad();
        ASSERT_TRUE(f->switchToPage(page, kSideKeep, TForm2::kDiscardPage));
        const quint64 before = r->photoCache.renderCount();
        r->MPaint(dtScreen);
        EXPECT_EQ(r->photoCache.renderCount(), before) << page;
        fresh.MPaint(dtScreen);
        EXPECT_EQ(r->backBuffer, fresh.backBuffer) << page;
    }
    ASSERT_TRUE(f->switchToPage(3, kSideKeep, TForm2::kDiscardPage));
    const quint64 before = r->photoCache.renderCount();
    r->MPaint(dtScreen);
    EXPECT_EQ(r->photoCache.renderCount(), before + 1);
}

// Drawing the cached rendering replaces the target under every opaque pixel and leaves it
// exactly as it was under every key pixel.
TEST_F(PhotoDrawTest, DrawnTurnedPhotoIsTheKeyedSquareCopiedOverTheTarget) {
    QImage thumb(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) thumb.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    thumb.setPixel(2, 1, 0xFF00FF00);
    setPictures(QImage(), thumb);
    addPhoto(true, 37);
    const QImage out = draw(dtScreen);
    const TurnSquare ts = turnSquare(40, 20);
    const QImage square =
        TurnIntoSquare(StretchPicture(thumb, 40, 20), ts.S, ts.D, 37, kCornerGreen);
    const QPoint pos = turnedTopLeft(80, 65, 40, 20, ts.D);
    QImage expected(200, 150, QImage::Format_RGB32);
    expected.fill(kBackground);
    for (int y = 0; y < ts.S; ++y)
        for (int x = 0; x < ts.S; ++x)
            if ((square.pixel(x, y) & 0xFFFFFF) != 0x00FF00)
                expected.setPixel(pos.x() + x, pos.y() + y, square.pixel(x, y));
    EXPECT_EQ(out, expected);
}

// The fused rendering that the cache holds must be pixel for pixel what stretching, turning
// into the square and keying give one after the other.
TEST(PhotoRender, FusedRenderingEqualsTheStepByStepResult) {
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixel(x, y, qRgb(x * 30, y * 50, (x * y) % 256));
    picture.setPixel(3, 2, 0xFF00FF00);
    struct Case {
        int bw, bh, angle;
        bool turned, keyed;
    };
    for (const Case c :
         {Case{40, 20, 0, false, false}, Case{13, 31, 0, false, true}, Case{40, 20, 0, true, true},
          Case{40, 20, 90, true, true}, Case{33, 17, 30, true, false},
          Case{33, 17, -45, true, true}, Case{8, 50, 180, true, true},
          Case{21, 21, 359, true, true}, Case{2, 3, 271, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.bw << "x" << c.bh << " angle " << c.angle);
        PhotoRenderParams params;
        params.bw = c.bw;
        params.bh = c.bh;
        params.turned = c.turned;
        params.angle = c.angle;
        params.fill = kCornerGreen;
        params.keyed = c.keyed;
        params.key = kCornerGreen;
        QImage expected = StretchPicture(picture, c.bw, c.bh);
        if (c.turned) {
            const TurnSquare ts = turnSquare(c.bw, c.bh);
            expected = TurnIntoSquare(expected, ts.S, ts.D, c.angle, kCornerGreen);
        }
        if (c.keyed) expected = KeyTransparent(expected, kCornerGreen);
        const QImage whole = RenderPhoto(picture, params, QRect(QPoint(0, 0), params.size()));
        EXPECT_EQ(whole, expected);
        // A part rendered alone equals that part of the whole.
        const QRect part(1, 2, params.size().width() / 2, params.size().height() / 2);
        EXPECT_EQ(RenderPhoto(picture, params, part), expected.copy(part));
    }
}

TEST(PhotoRender, TurnSquareIsFivePercentOverTheDiagonal) {
    const TurnSquare t = turnSquare(40, 20);
    EXPECT_DOUBLE_EQ(t.D, std::sqrt(2000.0));
    EXPECT_EQ(t.S, 47);  // Round(46.957)
    EXPECT_EQ(turnedTopLeft(80, 65, 40, 20, t.D), QPoint(78, 53));
}

TEST(ChangeWhiteToWhiteOne, OnlyPureWhiteBecomesRed254) {
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_BGR888}) {
        SCOPED_TRACE(format);
        QImage img(3, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, 0xFFFFFFFF);
        img.setPixel(1, 0, 0xFFFFFFFE);
        img.setPixel(2, 0, 0xFF102030);
        img = img.convertToFormat(format);
        ChangeWhiteToWhiteOne(img);
        EXPECT_EQ(img.pixel(0, 0), qRgb(254, 255, 255));
        EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 254));
        EXPECT_EQ(img.pixel(2, 0), qRgb(0x10, 0x20, 0x30));
    }
}

}  // namespace
}  // namespace tav::test
