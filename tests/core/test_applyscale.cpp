// Scale tool: hover entry at the selection corner, live factors (proportional and free), handle
// geometry, and the commit with its all-or-nothing size limits and text scaling.
#include "edit/scaletool.h"
#include "imaging/applyscale.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

class ApplyScaleTest : public ModelTest {
  protected:
    TItemStatus& add(int kind, int cx, int cy, int w, int h, bool selected = true) {
        TItemStatus it = makeItem(kind, cx, cy, w, h);
        it.selected = selected;
        f->list().items.push_back(it);
        return f->list().items.back();
    }
    void takeSelBox() {
        const UnitRect b = f->SelectMaxRect();
        f->editor().drag.selBox =
            SelBox{double(b.left), double(b.top), double(b.right), double(b.bottom)};
    }
};

TEST_F(ApplyScaleTest, ItemsKeepTheirPlaceRelativeToTheTopLeftCorner) {
    add(kRectangle, 300, 200, 200, 100);  // box 200..400 x 150..250
    add(kEllipse, 700, 400, 400, 200);    // box 500..900 x 300..500
    add(kRectangle, 5000, 5000, 40, 40, false);
    takeSelBox();  // 200, 150, 900, 500
    ASSERT_TRUE(ApplyScale(*f, 0.5, 2.0));
    const TItemStatus& a = f->list().items[1];
    EXPECT_EQ(a.width, 100);   // x1 = 200, x2 = 300
    EXPECT_EQ(a.height, 200);  // y1 = 150, y2 = 350
    EXPECT_EQ(a.centerX, 250);
    EXPECT_EQ(a.centerY, 250);
    const TItemStatus& b = f->list().items[2];
    EXPECT_EQ(b.width, 200);   // x1 = 350, x2 = 550
    EXPECT_EQ(b.height, 400);  // y1 = 450, y2 = 850
    EXPECT_EQ(b.centerX, 450);
    EXPECT_EQ(b.centerY, 650);
    EXPECT_EQ(f->list().items[3].width, 40);  // not selected
    EXPECT_EQ(f->editor().undoKind, 1);
}

TEST_F(ApplyScaleTest, OneItemOutsideTheLimitsRefusesTheWholeScaling) {
    struct Case {
        int w, h;
        double fx, fy;
        bool applied;
    };
    for (const Case c : {Case{100, 100, 0.09, 1, false}, Case{100, 100, 0.1, 1, true},
                         Case{100, 100, 1, 0.09, false}, Case{1000, 100, 10, 1, false},
                         Case{1000, 100, 9.999, 1, true}, Case{100, 1000, 1, 10, false},
                         Case{100, 100, -1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.fx << ", " << c.fy);
        f->list().items.resize(1);
        f->editor().undoKind = 0;
        add(kRectangle, c.w / 2, c.h / 2, c.w, c.h);
        add(kRectangle, 3000, 3000, 2000, 2000, false);  // unselected items are not checked
        takeSelBox();
        const auto before = f->list().items;
        EXPECT_EQ(ApplyScale(*f, c.fx, c.fy), c.applied);
        EXPECT_EQ(f->editor().undoKind, 1);  // the snapshot is taken either way
        if (!c.applied) {
            EXPECT_EQ(f->list().items, before);
        }
    }
    // A second, smaller selected item that would fall below 10 units blocks the bigger one.
    f->list().items.resize(1);
    add(kRectangle, 500, 500, 1000, 1000);
    add(kRectangle, 50, 50, 80, 80);
    takeSelBox();
    const auto before = f->list().items;
    EXPECT_FALSE(ApplyScale(*f, 0.1, 0.1));  // edges 1 and 9: 8 units
    EXPECT_EQ(f->list().items, before);
}

TEST_F(ApplyScaleTest, TextFollowsItsAcrossLineExtent) {
    TItemStatus& v = add(kText, 100, 100, 100, 400);
    v.fontName = QStringLiteral("@ＭＳ Ｐゴシック");
    add(kText, 100, 600, 400, 100);
    takeSelBox();
    ASSERT_TRUE(ApplyScale(*f, 1.5, 1.0));
    // Vertical: width 100 -> 150, k = 1.5; 35 * 1.5 = 52.5 -> 52, 53 * 1.5 = 79.5 -> 80.
    EXPECT_EQ(f->list().items[1].width, 150);
    EXPECT_EQ(f->list().items[1].fontSize, 52);
    EXPECT_EQ(f->list().items[1].linePitch, 80);
    // Horizontal: its height did not change, so neither does its type.
    EXPECT_EQ(f->list().items[2].fontSize, 35);
    EXPECT_EQ(f->list().items[2].linePitch, 53);
}

TEST_F(ApplyScaleTest, TextWithoutExtentKeepsItsTypeSize) {
    add(kText, 0, 0, 200, 0);  // a zero height has no ratio to scale the type by
    takeSelBox();
    ASSERT_TRUE(ApplyScale(*f, 1.0, 1000.0));  // y1 = -10, y2 = 10
    EXPECT_EQ(f->list().items[1].height, 20);
    EXPECT_EQ(f->list().items[1].fontSize, 35);
    EXPECT_EQ(f->list().items[1].linePitch, 53);
}

// ---- live factors -----------------------------------------------------------------------

struct FactorCase {
    double L, T, R, B;
    int px, py;
    bool proportional;
    double fx, fy;
};

class ScaleFactorTest : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ScaleFactorTest, FactorIsTheFractionOfTheBoxAtThePointer) {
    const FactorCase c = GetParam();
    DragState d;
    d.selBox = SelBox{c.L, c.T, c.R, c.B};
    d.cursorX = c.px;
    d.cursorY = c.py;
    d.ctrlReleased = c.proportional;
    computeScaleFactors(d, 0.1);
    EXPECT_NEAR(d.scaleFactorX, c.fx, 1e-12);
    EXPECT_NEAR(d.scaleFactorY, c.fy, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleFactorTest,
    ::testing::Values(
        // 1000 wide, 500 high: proportional follows x only; half the width halves both.
        FactorCase{100, 100, 1100, 600, 60, 10, true, 0.5, 0.5},
        // Higher than wide (and equal): y decides.
        FactorCase{100, 100, 600, 1100, 10, 60, true, 0.5, 0.5},
        FactorCase{100, 100, 600, 600, 10, 35, true, 0.5, 0.5},
        // Free: each axis on its own; beyond the box and before it.
        FactorCase{100, 100, 1100, 600, 210, -10, false, 2.0, -0.4},
        // A pointer on the origin counts as 0.01 pixel, a zero left edge as 0.01 unit.
        FactorCase{0, 100, 1000, 600, 0, 35, false, (0.01 / 0.1 - 0.01) / 1000, 0.5}));

// ---- hover and handles ------------------------------------------------------------------

TEST_F(ApplyScaleTest, HoverInsideTheCornerBandEntersTheScaleTool) {
    f->view().zoomLevel = 2;  // 0.1 pixel per unit; the box's bottom-right corner at (100, 50) px
    add(kRectangle, 500, 250, 1000, 500);
    f->list().anySelected = true;
    const int ox = f->view().cPosX(), oy = f->view().cPosY();
    EXPECT_EQ(ScaleToolHover(*f, 97, 47), ScaleHover::OnHandle);
    EXPECT_EQ(f->editor().toolMode(), kToolScale);
    EXPECT_TRUE(f->editor().drag.scaleByHover);
    EXPECT_EQ(f->editor().drag.scaleAnchorX, ox);
    EXPECT_EQ(f->editor().drag.scaleAnchorY, oy);
    EXPECT_EQ(ScaleToolHover(*f, 100, 50), ScaleHover::OnHandle);  // edges included
    EXPECT_EQ(ScaleToolHover(*f, 95, 47), ScaleHover::OffHandle);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
    EXPECT_FALSE(f->editor().drag.scaleByHover);
    EXPECT_EQ(ScaleToolHover(*f, 101, 47), ScaleHover::OffHandle);
    // The tool chosen with its button is not left by hovering, nor is anything tested while
    // a button is down.
    f->editor().setToolMode(kToolScale);
    EXPECT_EQ(ScaleToolHover(*f, 0, 0), ScaleHover::NotTested);
    EXPECT_EQ(f->editor().toolMode(), kToolScale);
    f->editor().setToolMode(kToolSelect);
    f->editor().drag.buttonDown = true;
    EXPECT_EQ(ScaleToolHover(*f, 97, 47), ScaleHover::NotTested);
}

TEST_F(ApplyScaleTest, NothingSelectedHasNoHandle) {
    f->view().zoomLevel = 2;
    add(kRectangle, 500, 250, 1000, 500, false);
    EXPECT_EQ(ScaleToolHover(*f, 97, 47), ScaleHover::OffHandle);
}

TEST(ScaleHandleGeometry, PixelsOfDotSquareAndArrows) {
    const ScaleHandleGeometry g = scaleHandleGeometry(10, 20, 100, 200);
    EXPECT_EQ(g.anchorDot, QRect(7, 17, 9, 9));
    EXPECT_EQ(g.square, QRect(87, 187, 15, 15));
    EXPECT_EQ(g.arrowDownRight[0], QPoint(97, 197));
    EXPECT_EQ(g.arrowDownRight[3], QPoint(96, 193));
    EXPECT_EQ(g.arrowUpLeft[0], QPoint(90, 190));
    EXPECT_EQ(g.arrowUpLeft[4], QPoint(90, 194));
}

}  // namespace
}  // namespace tav::test
