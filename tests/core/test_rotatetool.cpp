// Rotate tool: the live turn from the pointer's direction around the pivot, the commit that
// keeps angles in 0..359, and the refusal to turn photos bigger than 200.0 mm.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "edit/rotatetool.h"
#include "render/pagerenderer.h"
#include "support/fixtures.h"
#include "support/testrenderer.h"

namespace tav::test {
namespace {

struct TurnCase {
    const char* name;
    int ax, ay, cx, cy;  // press and current point, pivot at (0, 0)
    double delta;
};

class LiveTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(LiveTurnTest, DeltaFollowsThePointerAroundThePivot) {
    const TurnCase c = GetParam();
    EXPECT_NEAR(liveRotateDelta(0, 0, c.ax, c.ay, c.cx, c.cy), c.delta, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveTurnTest,
    ::testing::Values(TurnCase{"clockwise quarter, above to right", 0, -100, 100, 0, -90},
                      TurnCase{"counter-clockwise quarter, above to left", 0, -100, -100, 0, 90},
                      TurnCase{"half turn, right to left", 100, 0, -100, 0, 180},
                      TurnCase{"no movement", 30, 40, 30, 40, 0},
                      TurnCase{"distance does not matter", 0, -10, 300, 0, -90},
                      // Not unwrapped: crossing straight below the pivot jumps by a full turn.
                      TurnCase{"across the downward axis", -1, 100, 1, 100,
                               (std::atan2(-1.0, -100.0) - std::atan2(1.0, -100.0)) * kDegPerRad}));

struct CommitCase {
    int angle;
    double delta;
    int expected;
};

class CommitTest : public ModelTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CommitTest, AnglesStayInZeroTo359) {
    const CommitCase c = GetParam();
    TItemStatus it = makeItem(kRectangle, 120, -40, 300, 200);
    it.angle = c.angle;
    it.selected = true;
    f->list().items.push_back(it);
    TItemStatus other = makeItem(kRectangle, 0, 0, 100, 100);
    other.angle = 5;
    f->list().items.push_back(other);
    f->editor().drag.rotateDelta = c.delta;
    CommitRotation(*f);
    EXPECT_EQ(f->list().items[1].angle, c.expected);
    EXPECT_EQ(f->list().items[1].centerX, 120);  // only the angle changes
    EXPECT_EQ(f->list().items[1].centerY, -40);
    EXPECT_EQ(f->list().items[2].angle, 5);  // not selected
}

INSTANTIATE_TEST_SUITE_P(Cases, CommitTest,
                         ::testing::Values(CommitCase{0, -90, 270}, CommitCase{350, 20, 10},
                                           CommitCase{10, -30, 340}, CommitCase{0, 0, 0},
                                           CommitCase{0, 359.4, 359}, CommitCase{100, 260, 0},
                                           CommitCase{0, 44.5, 44}, CommitCase{0, -0.5, 0},
                                           CommitCase{359, 359.6, 359}, CommitCase{-700, 0, 20}));

TEST(RotateRule, PhotosAbove2000UnitsCannotTurn) {
    TItemStatus photo = makeItem(kPhoto, 0, 0, 2100, 1000);
    EXPECT_FALSE(isRotatable(photo));
    photo.width = 1000;
    photo.height = 2001;
    EXPECT_FALSE(isRotatable(photo));
    photo.height = 2000;
    EXPECT_TRUE(isRotatable(photo));
    EXPECT_TRUE(isRotatable(makeItem(kRectangle, 0, 0, 3000, 3000)));
    EXPECT_EQ(rotateRefusalText(),
              QStringLiteral("幅または高さが200mmを超える画像は回転できません。"));
}

// The tool on a page: pivot and live turn computed by the repaint, committed by the release.
class RotateToolTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        f->setToolMode(kToolRotate);
    }
    void selectOne(int kind, int w, int h) {
        TItemStatus it = makeItem(kind, 300, 200, w, h);
        it.selected = true;
        f->list().items.push_back(it);
        f->list().anySelected = true;
    }
    // A drag from (ax, ay) to (cx, cy), pixels relative to the pivot; repainted once.
    void dragAroundPivot(int ax, int ay, int cx, int cy) {
        const QPoint pivot(30, 20);  // the item's centre, 300 / 200 units at 0.1 px per unit
        f->editor().drag.buttonDown = true;
        f->editor().drag.pressX = pivot.x() + ax;
        f->editor().drag.pressY = pivot.y() + ay;
        f->editor().drag.cursorX = pivot.x() + cx;
        f->editor().drag.cursorY = pivot.y() + cy;
        repaintScreen(*f, *r);
    }
};

TEST_F(RotateToolTest, ClockwiseQuarterTurnGivesMinus90And270) {
    selectOne(kRectangle, 400, 200);
    dragAroundPivot(0, -40, 40, 0);
    EXPECT_EQ(f->editor().drag.rotatePivotX, r->cPosX() + 30);
    EXPECT_EQ(f->editor().drag.rotatePivotY, r->cPosY() + 20);
    EXPECT_NEAR(f->editor().drag.rotateDelta, -90, 1e-9);
    EXPECT_NEAR(f->editor().drag.rotateDeltaRad, -std::numbers::pi / 2, 1e-12);
    CommitRotation(*f);
    EXPECT_EQ(f->list().items[1].angle, 270);
    EXPECT_TRUE(fb.messages().isEmpty());
}

TEST_F(RotateToolTest, OversizePhotoIsRefusedAtTheFirstRepaintOfTheDrag) {
    selectOne(kPhoto, 2100, 1000);
    RecordingObserver seen;
    f->addObserver(&seen);
    repaintScreen(*f, *r);  // no drag yet: nothing refused
    EXPECT_TRUE(fb.messages().isEmpty());
    dragAroundPivot(0, -40, 40, 0);
    EXPECT_EQ(fb.messages(), QStringList{rotateRefusalText()});
    EXPECT_EQ(fb.count("information"), 1);
    EXPECT_EQ(std::count(seen.lines.begin(), seen.lines.end(), "tool 0"), 1);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
    EXPECT_FALSE(f->list().anySelected);
    EXPECT_FALSE(f->list().items[1].selected);
    EXPECT_EQ(f->list().items[1].angle, 0);
    // Later repaints of the same drag find the select tool and say nothing more.
    repaintScreen(*f, *r);
    EXPECT_EQ(fb.count("information"), 1);
    EXPECT_EQ(std::count(seen.lines.begin(), seen.lines.end(), "tool 0"), 1);
    f->removeObserver(&seen);
}

TEST_F(RotateToolTest, PhotoOfExactly2000UnitsTurns) {
    selectOne(kPhoto, 2000, 2000);
    dragAroundPivot(0, -40, -40, 0);
    EXPECT_TRUE(fb.messages().isEmpty());
    EXPECT_NEAR(f->editor().drag.rotateDelta, 90, 1e-9);
    CommitRotation(*f);
    EXPECT_EQ(f->list().items[1].angle, 90);
}

}  // namespace
}  // namespace tav::test
