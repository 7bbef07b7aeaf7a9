// Page frames and guides: pixels at the places the frame rules fix, per book type and target.
#include "book/booktype.h"
#include "render/pagerenderer.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);

class FrameTest : public ModelTest {
  protected:
    FrameTest() : r(*f) {}
    void setPage(const QString& type, int page, int side = 0) {
        f->book().bookTypeName = type;
        f->book().currentPage = page;
        f->book().pageSide = side;
        f->book().setTavType();
    }
    // Screen repaint; geometry of the page area left in ox, oy, hw, hh.
    const QImage& screen(bool guides = false) {
        r.guidesHidden = !guides;
        r.MPaint(dtScreen);
        take(dtScreen);
        return r.backBuffer;
    }
    // Thumbnail repaint into a 200 x 100 image at the book type's navigator scale.
    const QImage& thumbnail() {
        thumb = QImage(200, 100, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        r.navigatorImages.fill(nullptr);
        r.navigatorImages[f->book().currentPage] = &thumb;
        r.navScale = bookTypeNavScale(f->book().bookTypeName);
        r.MPaint(dtNavigator);
        take(dtNavigator);
        return thumb;
    }
    void take(int t) {
        ox = r.originX;
        oy = r.originY;
        hw = r.LeftExtentPx(t);
        hh = r.HalfHeightPx(t);
    }
    int sx(int t, double v) const { return r.ToPxX(t, v); }
    int sy(int t, double v) const { return r.ToPxY(t, v); }

    PageRenderer r;
    QImage thumb;
    int ox = 0, oy = 0, hw = 0, hh = 0;
};

TEST_F(FrameTest, BackgroundBandsAndBorderOnTheScreen) {
    setPage("Basic", 0);
    const QImage& img = screen();
    const QRgb sur = rgbFromRef(f->view().canvasColor);
    EXPECT_EQ(img.pixel(0, 0), sur);
    EXPECT_EQ(img.pixel(1279, 799), sur);
    // Bands: the left one covers x <= ox - hw, the right one starts at ox + hw + 1.
    EXPECT_EQ(img.pixel(ox - hw, oy), sur);
    EXPECT_EQ(img.pixel(ox + hw + 1, oy - 20), sur);
    EXPECT_EQ(img.pixel(ox - hw + 1, oy - 20), kWhite);
    EXPECT_EQ(img.pixel(ox + hw - 1, oy - 20), kWhite);
    // Border outline (ox - hw - 1, oy - hh - 1)-(ox + hw + 1, oy + hh).
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(img.pixel(ox - hw - 1, oy - 20), black);
    EXPECT_EQ(img.pixel(ox + hw, oy - 20), black);
    EXPECT_EQ(img.pixel(ox - 50, oy - hh - 1), black);
    EXPECT_EQ(img.pixel(ox - 50, oy + hh - 1), black);
    EXPECT_EQ(img.pixel(ox - 50, oy - hh), sur);  // top band row under the border
    EXPECT_EQ(img.pixel(ox - 50, oy + hh), sur);
}

TEST_F(FrameTest, FoldLineOnTheScreenSpread) {
    setPage("Basic", 5);
    const QImage& img = screen();
    // Sky blue, from the top row down to oy + hh - 2; the binding mark covers the row below.
    const QRgb blue = rgbFromRef(kColorSkyBlue);
    EXPECT_EQ(img.pixel(ox, oy - hh), blue);
    EXPECT_EQ(img.pixel(ox, oy + hh - 2), blue);
    EXPECT_EQ(img.pixel(ox, oy + hh - 1), rgbFromRef(0xF2F2F2));
    EXPECT_EQ(img.pixel(ox + 1, oy), kWhite);
    EXPECT_EQ(img.pixel(ox - 1, oy), kWhite);
}

TEST_F(FrameTest, ThumbnailHasCreamSurroundingsAndFoldButNoBorder) {
    setPage("Basic", 5);
    const QImage& img = thumbnail();
    EXPECT_EQ(ox, 100);
    EXPECT_EQ(oy, 50);
    const QRgb cream = rgbFromRef(kColorCream);
    EXPECT_EQ(img.pixel(0, 0), cream);
    EXPECT_EQ(img.pixel(ox - hw, oy), cream);
    EXPECT_EQ(img.pixel(ox - hw + 1, oy - 5), kWhite);
    EXPECT_EQ(img.pixel(ox + hw, oy - 5), kWhite);  // no border on the thumbnail
    EXPECT_EQ(img.pixel(ox, oy + hh - 1), rgbFromRef(kColorSkyBlue));
}

// The spreads of page 1 and of the last page hold one page; the other half is cream
// (surroundings for "Petit" on the screen, cream on its thumbnail).
struct HalfCase {
    const char* type;
    int page;
    bool leftMissing;
};

class MissingHalf : public FrameTest, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(MissingHalf, ScreenAndThumbnail) {
    const HalfCase c = GetParam();
    const bool petit = QString::fromUtf8(c.type) == QLatin1String("Petit");
    setPage(QString::fromUtf8(c.type), c.page);
    const QImage& img = screen();
    const int missing = c.leftMissing ? ox - hw / 2 : ox + hw / 2;
    const int shown = c.leftMissing ? ox + hw / 2 : ox - hw / 2;
    const QRgb fill = petit ? rgbFromRef(f->view().canvasColor) : rgbFromRef(kColorCream);
    EXPECT_EQ(img.pixel(missing, oy - 3), fill);
    EXPECT_EQ(img.pixel(shown, oy - 3), kWhite);
    const QImage& t = thumbnail();
    EXPECT_EQ(t.pixel(c.leftMissing ? ox - hw / 2 : ox + hw / 2, oy - 3), rgbFromRef(kColorCream));
    EXPECT_EQ(t.pixel(c.leftMissing ? ox + hw / 2 : ox - hw / 2, oy - 3), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingHalf,
                         ::testing::Values(HalfCase{"Basic", 1, true}, HalfCase{"Basic", 16, false},
                                           HalfCase{"ピクノート S", 1, true},
                                           HalfCase{"Grand", 16, false}, HalfCase{"Petit", 1, true},
                                           HalfCase{"Petit", 16, false}));

TEST_F(FrameTest, MiddleSpreadsHaveNoMissingHalf) {
    setPage("Basic", 8);
    const QImage& img = screen();
    EXPECT_EQ(img.pixel(ox - hw / 2, oy - 3), kWhite);
    EXPECT_EQ(img.pixel(ox + hw / 2, oy - 3), kWhite);
}

TEST_F(FrameTest, BindingMarkOnlyOnTheScreenSpread) {
    setPage("Basic", 5);
    const QImage& img = screen();
    const int bot = oy + hh;
    const int t = dtScreen;
    // At zoom 5: sx(10) = 2, so l = 2; sx(40) = 9; sy(40) = 9, sy(60) = 13.
    ASSERT_EQ(sx(t, 10), 2);
    EXPECT_EQ(img.pixel(ox + 6, bot + 5), rgbFromRef(0x909090));            // step 10
    EXPECT_EQ(img.pixel(ox + 6, bot + 12), rgbFromRef(0xC2C2C2));           // step 8
    EXPECT_EQ(img.pixel(ox + 3, bot + 5), rgbFromRef(0x666666));            // step 11
    EXPECT_EQ(img.pixel(ox, bot + 5), rgbFromRef(0xF2F2F2));                // step 12 over the fold
    EXPECT_EQ(img.pixel(ox - 2, bot + 5), rgbFromRef(0x666666));            // left half of step 11
    EXPECT_EQ(img.pixel(ox - 100, bot + 1), rgbFromRef(0xF2F2F2));          // step 1 under the page
    EXPECT_EQ(img.pixel(ox - 100, bot + sy(t, 20)), rgbFromRef(0xCCCCCC));  // step 4
    EXPECT_EQ(img.pixel(ox - hw - 2, oy), rgbFromRef(0xF2F2F2));  // step 2, left side edge
    EXPECT_EQ(img.pixel(ox + hw + 2, oy), rgbFromRef(0xF2F2F2));  // step 3, right side edge

    // Not on the thumbnail, not on the preview, not on the cover.
    const QImage& th = thumbnail();
    EXPECT_EQ(th.pixel(ox, oy + hh + 1), rgbFromRef(kColorCream));
    setPage("Basic", 0);
    const QImage& cover = screen();
    EXPECT_EQ(cover.pixel(ox, oy + hh + 5), rgbFromRef(f->view().canvasColor));
}

TEST_F(FrameTest, PreviewDrawsNeitherBandsNorFold) {
    setPage("Basic", 5, 2);
    r.PreBm = QImage(400, 300, QImage::Format_RGB32);
    r.PreBm.fill(Qt::red);
    r.MPaint(dtPreview);
    EXPECT_EQ(r.originX, Round(400 / (1480.0 / 130)));
    for (QPoint p : {QPoint(0, 0), QPoint(r.originX, 150), QPoint(399, 299)})
        EXPECT_EQ(r.PreBm.pixel(p), kWhite) << p.x() << "," << p.y();
}

TEST_F(FrameTest, PetitStripAndRings) {
    setPage("Petit", 5);
    const QImage& img = screen();
    const int t = dtScreen, bot = oy + hh;
    EXPECT_EQ(hw, sx(t, 1280));
    // White strip 2 x spine wide over the fold, over the bands too.
    EXPECT_EQ(img.pixel(ox + sx(t, 100), oy + 3), kWhite);
    EXPECT_EQ(img.pixel(ox - sx(t, 100), bot), kWhite);
    EXPECT_EQ(img.pixel(ox + sx(t, 100) + 1, bot + 1), rgbFromRef(f->view().canvasColor));
    // First ring pair and bar, 2 to 6 mm above the bottom.
    EXPECT_EQ(img.pixel(ox - 3, bot - 9), qRgb(0, 0, 0));          // bar across the fold
    EXPECT_EQ(img.pixel(ox, bot - 9), rgbFromRef(kColorSkyBlue));  // fold line over it
    EXPECT_EQ(img.pixel(ox + 9, bot - 15), kWhite);                // between two rings
    const QRgb ring = img.pixel(ox + 10, bot - 6);
    EXPECT_TRUE(ring == rgbFromRef(kColorRingGrey) || ring == qRgb(0, 0, 0));
    // No binding mark and no border.
    EXPECT_EQ(img.pixel(ox + 6, bot + 5), rgbFromRef(f->view().canvasColor));
    EXPECT_EQ(img.pixel(ox - hw - 1, oy - 20), rgbFromRef(f->view().canvasColor));
}

TEST_F(FrameTest, PetitStripCoversTheCoverCentre) {
    setPage("Petit", 0);
    const int t = dtScreen;
    // A horizontal guide line crosses the cover at oy from L + 62 mm; the strip hides it in
    // the middle 20 mm, on the screen and on the thumbnail.
    const QImage& img = screen(true);
    ASSERT_EQ(img.pixel(ox + sx(t, 100) + 1, oy), rgbFromRef(kColorGuide));
    EXPECT_EQ(img.pixel(ox, oy), kWhite);
    EXPECT_EQ(img.pixel(ox + sx(t, 100), oy), kWhite);
    EXPECT_EQ(img.pixel(ox - sx(t, 100), oy), kWhite);
    // An item over the centre is hidden there too, on the screen and on the thumbnail.
    TItemStatus red = makeItem(kRectangle, 0, 0, 600, 400);
    red.color = 0x000000FF;
    f->list().items.push_back(red);
    const QImage& withItem = screen();
    EXPECT_EQ(withItem.pixel(ox, oy + 5), kWhite);
    EXPECT_EQ(withItem.pixel(ox - sx(t, 100), oy + 5), kWhite);
    EXPECT_EQ(withItem.pixel(ox + sx(t, 100) + 1, oy + 5), qRgb(255, 0, 0));
    const QImage& th = thumbnail();
    EXPECT_EQ(th.pixel(ox - 1, oy + 1), kWhite);  // ox carries a cover line here
    EXPECT_EQ(th.pixel(ox + sx(dtNavigator, 100) + 3, oy + 1), qRgb(255, 0, 0));
    EXPECT_EQ(th.pixel(ox - sx(dtNavigator, 100) - 3, oy + 1), qRgb(255, 0, 0));
    f->list().items.resize(1);
    screen(true);
    // Rings at the cover's left edge.
    const QRgb ring = img.pixel(ox - hw + 10, oy + hh - 6);
    EXPECT_TRUE(ring == rgbFromRef(kColorRingGrey) || ring == qRgb(0, 0, 0));
}

TEST_F(FrameTest, GuidesFollowTheGridKindAndCanBeHidden) {
    const QRgb guide = rgbFromRef(kColorGuide);
    setPage("Basic", 5);
    const int t = dtScreen;
    const QImage& a = screen(true);
    const int x8 = ox + sx(t, 80) + sx(t, 70) - 1;  // second vertical right of the fold
    EXPECT_EQ(a.pixel(x8, oy - 20), guide);
    EXPECT_EQ(a.pixel(ox - sx(t, 70), oy - 20), guide);
    EXPECT_EQ(a.pixel(ox + 40, oy + sy(t, 80) - 1), guide);
    EXPECT_EQ(a.pixel(ox + 40, oy - 1), guide);
    const QImage& hidden = screen(false);
    EXPECT_EQ(hidden.pixel(x8, oy - 20), kWhite);
    EXPECT_EQ(hidden.pixel(ox, oy - 20), rgbFromRef(kColorSkyBlue));  // frame still drawn

    setPage("Grand", 5);
    const QImage& g = screen(true);
    EXPECT_EQ(g.pixel(ox + sx(t, 100) - 1, oy - 20), guide);
    EXPECT_EQ(g.pixel(ox - sx(t, 200) - 1, oy - 20), guide);
    EXPECT_EQ(g.pixel(ox + 40, oy + sy(t, 100)), guide);
    EXPECT_EQ(g.pixel(x8, oy - 20), kWhite);

    // "Extra GRAND" has 20 lines: the 20th lies 7 + 19 x 8 = 159 mm from the fold, inside
    // its 168 - 8 = 160 mm page half.
    setPage("Extra GRAND", 5);
    const QImage& e = screen(true);
    EXPECT_EQ(e.pixel(ox + sx(t, 80 * 19) + sx(t, 70) - 1, oy - 20), guide);
}

TEST_F(FrameTest, UnknownBookTypeDrawsNoFrame) {
    setPage("Basic", 5);
    r.backBuffer.fill(Qt::red);
    f->book().bookTypeName = QStringLiteral("Nonesuch");
    r.MPaint(dtScreen);
    EXPECT_EQ(r.backBuffer.pixel(0, 0), qRgb(255, 0, 0));
}

// Cover lines per book type: a few pixels that only the type's own lines paint, on the
// screen (guides hidden) and on the preview; dotted lines show their first dash and gap.
struct CoverProbe {
    // Position from an edge: edge 'L', 'R', 'T', 'B' or 'x'/'y' for the centre, plus units.
    char xEdge;
    double xUnits;
    int xPx;
    char yEdge;
    double yUnits;
    int yPx;
    bool blue;
};

struct CoverCase {
    const char* type;
    std::vector<CoverProbe> probes;
};

class CoverLines : public FrameTest, public ::testing::WithParamInterface<CoverCase> {
  protected:
    void check(int t, const QImage& img) {
        for (const CoverProbe& p : GetParam().probes) {
            auto pos = [&](char edge, double units, int px, bool horizontal) {
                const int s = horizontal ? sx(t, units) : sy(t, units);
                switch (edge) {
                    case 'L':
                        return ox - hw + s + px;
                    case 'R':
                        return ox + hw - s + px;
                    case 'T':
                        return oy - hh + s + px;
                    case 'B':
                        return oy + hh - s + px;
                    case 'x':
                        return ox + s + px;
                    default:
                        return oy + s + px;
                }
            };
            const int x = pos(p.xEdge, p.xUnits, p.xPx, true);
            const int y = pos(p.yEdge, p.yUnits, p.yPx, false);
            if (!img.valid(x, y)) continue;  // e.g. the bottom edge row beyond a preview image
            const bool isBlue = img.pixel(x, y) == rgbFromRef(kColorSkyBlue);
            EXPECT_EQ(isBlue, p.blue)
                << GetParam().type << " target " << t << " at " << p.xEdge << p.xUnits << "+"
                << p.xPx << ", " << p.yEdge << p.yUnits << "+" << p.yPx;
        }
    }
};

TEST_P(CoverLines, ScreenAndPreview) {
    setPage(QString::fromUtf8(GetParam().type), 0);
    check(dtScreen, screen());
    const BookSizes s = bookTypeSizes(f->book().bookTypeName);
    r.PreBm = QImage(s.coverWidth * 2 / 5, s.coverHeight * 2 / 5, QImage::Format_RGB32);
    r.MPaint(dtPreview);
    take(dtPreview);
    check(dtPreview, r.PreBm);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CoverLines,
    ::testing::Values(
        // Rectangles L+54..R-29 and L+34..L+54 between T+15 and B-15; dotted T+15, B-15.
        CoverCase{"Extra",
                  {{'L', 540, 0, 'y', 0, 0, true},
                   {'L', 340, 0, 'y', 0, 0, true},
                   {'R', 290, -1, 'y', 0, 0, true},
                   {'L', 450, 0, 'T', 150, 0, true},
                   {'L', 450, 0, 'B', 150, -1, true},
                   {'L', 0, 0, 'T', 150, 0, true},
                   {'L', 0, 3, 'T', 150, 0, false},
                   {'L', 0, 1, 'B', 150, 0, true},
                   {'L', 0, 0, 'y', 0, 0, false}}},
        CoverCase{"Extra GRAND",
                  {{'L', 710, 0, 'y', 0, 0, true},
                   {'L', 470, 0, 'y', 0, 0, true},
                   {'R', 380, -1, 'y', 0, 0, true},
                   {'L', 0, 0, 'T', 130, 0, true},
                   {'L', 0, 4, 'T', 130, 0, false},
                   {'L', 540, 0, 'y', 0, 0, false}}},
        CoverCase{"Basic",
                  {{'L', 720, 0, 'y', 0, 0, true},
                   {'L', 620, 0, 'y', 0, 0, true},
                   {'R', 300, -1, 'y', 0, 0, true},
                   {'L', 320, 0, 'T', 0, 0, true},
                   {'L', 320, 0, 'T', 0, 3, false},
                   {'L', 320, 0, 'T', 0, 6, true},
                   {'L', 0, 0, 'T', 150, 0, true},
                   {'L', 540, 0, 'y', 0, 0, false}}},
        CoverCase{"Petit",  // "Basic" cover lines, over the smaller cover
                  {{'L', 620, 0, 'y', 0, 0, true},
                   {'L', 320, 0, 'T', 0, 0, true},
                   {'L', 0, 0, 'T', 150, 0, true}}},
        CoverCase{"Grand",
                  {{'L', 400, 0, 'y', 0, 0, true},
                   {'L', 520, 0, 'y', 0, 0, true},
                   {'R', 350, 0, 'y', 0, 0, true},
                   {'L', 450, 0, 'T', 0, 0, true},
                   {'L', 450, 0, 'B', 0, 0, true},
                   {'L', 450, 0, 'y', 0, 0, false}}},
        CoverCase{"ピクノート L",
                  {{'L', 720, 0, 'y', 0, 0, true},
                   {'L', 880, 0, 'y', 0, 0, true},
                   {'L', 720, 0, 'T', 0, 0, true},
                   {'L', 800, 0, 'y', 0, 0, false},
                   {'L', 400, 0, 'y', 0, 0, false}}},
        CoverCase{"ピクノート S",
                  {{'L', 100, 0, 'T', 285, 0, true},
                   {'R', 100, 0, 'B', 285, 0, true},
                   {'L', 337.5, 0, 'T', 285, 0, true},
                   {'L', 1427.5, 0, 'T', 285, 1, true},
                   {'L', 1542.5, 0, 'T', 285, 2, true},
                   {'L', 2632.5, 0, 'T', 285, 3, false},
                   {'L', 337.5, 0, 'T', 0, 2, false}}},
        CoverCase{"ピクノート M",
                  {{'L', 100, 0, 'T', 145, 0, true},
                   {'L', 100, 0, 'B', 145, 0, true},
                   {'L', 610, 0, 'T', 145, 0, true},
                   {'L', 730, 0, 'T', 145, 2, true},
                   {'R', 300, 0, 'T', 145, 1, true},
                   {'R', 300, 0, 'T', 145, 4, false},
                   {'L', 610, 0, 'T', 0, 2, false}}}));

}  // namespace
}  // namespace tav::test
