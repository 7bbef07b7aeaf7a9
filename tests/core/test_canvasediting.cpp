// Editing on the page canvas: the hit test on the turned box, the selection rules, the move
// threshold, the rubber band, the tools and their transitions, the keyboard map and photos
// dropped from the photo strip. The screen is 200 x 150 pixels at zoom level 2 (0.1 pixel per
// unit), so the page origin is at (100, 75) and 10 units make one pixel.
#include <vector>

#include "edit/canvasediting.h"
#include "edit/rotatetool.h"
#include "imaging/bmp.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Stands in for the window around the canvas: it opens no dialog and shows no cursor, but keeps
// what the editing code asked for so that tests can check it.
class RecordingHost : public EditingHost {
  public:
    void openTextDialog(int index) override { dialogs.push_back(index); }
    void setCanvasCursor(CanvasCursor c) override { cursor = c; }
    void toggleGuides() override { ++guideToggles; }
    bool propertyFieldHasFocus() const override { return fieldFocus; }
    // Item slots passed to openTextDialog, in the order of the calls.
    std::vector<int> dialogs;
    CanvasCursor cursor = CanvasCursor::Default;
    int guideToggles = 0;
    // Set by a test to pretend that a property field has the keyboard focus, which changes what
    // some keys do.
    bool fieldFocus = false;
};

constexpr int kOx = 100, kOy = 75;  // the page origin on the screen

// Feeds mouse and keyboard events straight into CanvasEditing and reads the result from the model.
// The helpers take pixels relative to the page origin, while the items hold units, ten to a pixel.
class CanvasEditingTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Created after the base set-up, so that the editing object starts on a model and screen
        // that are already prepared.
        ed = std::make_unique<CanvasEditing>(*f, host);
    }
    // Appends to the list only. Slot 0 is the scratch slot, so the first item added lands in slot
    // 1. A test that adds a selected item calls setItemSelect afterwards to bring the state
    // derived from the flags up to date.
    void add(TItemStatus it) { f->list().items.push_back(it); }
    // A click at (x, y) relative to the page origin, pressed and released in place.
    void click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ed->press(kOx + x, kOy + y, mods);
        ed->release(kOx + x, kOy + y);
    }
    // The pointer jumps to the end in a single move, and the release is at that same point.
    void drag(int x1, int y1, int x2, int y2) {
        ed->press(kOx + x1, kOy + y1, Qt::NoModifier);
        ed->move(kOx + x2, kOy + y2);
        ed->release(kOx + x2, kOy + y2);
    }
    // Leaves out the scratch slot, so element 0 of the result belongs to item 1.
    std::vector<bool> selection() const {
        std::vector<bool> s;
        for (int i = 1; i <= f->list().High(); ++i) s.push_back(f->list().items[i].selected);
        return s;
    }
    // The qualified name is needed because this method hides the free function. A failed assertion
    // here returns from the helper only, not from the calling test.
    void addStoredPhoto() { ASSERT_TRUE(test::addStoredPhoto(*f, tmp.path())); }
    // Declared before the editing object that is given it, so it is destroyed after that object.
    RecordingHost host;
    std::unique_ptr<CanvasEditing> ed;
};

// ---- hit test ------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    int angle;  // degrees
    int x, y;   // pixels relative to the origin; the box is 40 x 10 pixels about (0, 0)
    bool inside;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, CrossingCountOnTheTurnedBox) {
    const HitCase c = GetParam();
    // 400 x 100 units at 0.1 pixel per unit give the 40 x 10 pixel box that the cases assume.
    TItemStatus it = makeItem(kRectangle, 0, 0, 400, 100);
    it.angle = c.angle;
    EXPECT_EQ(PointInItem(c.x, c.y, it, 0.1), c.inside) << c.name;
}

// The left edge at -20 counts as inside and the right edge at 20 does not. Angles turn
// counter-clockwise on a screen whose y grows downwards: at 45 degrees, (10, -10) lies on the long
// axis, 14.1 pixels from the centre and within its 20, whereas (19, 4) is 16.3 pixels off that
// axis, where only 5 are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(HitCase{"centre", 0, 0, 0, true}, HitCase{"near right end", 0, 19, 0, true},
                      HitCase{"past right end", 0, 21, 0, false}, HitCase{"above", 0, 0, -6, false},
                      HitCase{"left edge", 0, -20, 0, true}, HitCase{"right edge", 0, 20, 0, false},
                      // Turned a quarter, the wide box stands upright.
                      HitCase{"turned: far along x", 90, 15, 0, false},
                      HitCase{"turned: far along y", 90, 0, 15, true},
                      HitCase{"turned 45: corner of the unturned box", 45, 19, 4, false},
                      HitCase{"turned 45: along the diagonal", 45, 10, -10, true}));

// ---- selection rules -----------------------------------------------------------------------

struct SelectCase {
    const char* name;
    std::vector<bool> before;
    int target;  // item slot clicked (1..3), 0 for an empty place
    Qt::KeyboardModifiers mods;
    std::vector<bool> after;
    // Expected both for the flag of the list and for the enabled state of the selection tools,
    // which must agree.
    bool anySelected;
};

// The fixture already derives from the test base class, so the parameter comes in through the
// interface class; TestWithParam would bring in that base a second time.
class SelectionTest : public CanvasEditingTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectionTest, ClickRules) {
    const SelectCase c = GetParam();
    // Three separate boxes 20 x 10 pixels at x = -60, 0, 60.
    for (int k = 0; k < 3; ++k) {
        // Centres at -600, 0 and 600 units, which are the pixels -60, 0 and 60.
        TItemStatus it = makeItem(kRectangle, (k - 1) * 600, 0, 200, 100);
        it.selected = c.before[size_t(k)];
        add(it);
    }
    // The flags were written directly into the items, so the state derived from them has to be
    // refreshed before the click.
    f->setItemSelect();
    // Targets 1 to 3 give -60, 0 and 60. Target 0 clicks 50 pixels below the origin, clear of the
    // boxes, which reach only 5 pixels down.
    const int x = c.target == 0 ? 0 : (c.target - 2) * 60;
    click(x, c.target == 0 ? 50 : 0, c.mods);
    EXPECT_EQ(selection(), c.after) << c.name;
    EXPECT_EQ(f->list().anySelected, c.anySelected) << c.name;
    EXPECT_EQ(f->editor().toolbar.selectionToolsEnabled, c.anySelected) << c.name;
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
// A plain click adds to the selection; it is shift that reduces it to the clicked item. Losing the
// last selected item must switch the selection tools off, whether by ctrl-click or by a click on
// an empty place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    ::testing::Values(
        SelectCase{"plain click adds", {true, false, false}, 2, kNone, {true, true, false}, true},
        SelectCase{"shift-click keeps only it",
                   {true, true, true},
                   3,
                   Qt::ShiftModifier,
                   {false, false, true},
                   true},
        SelectCase{"ctrl-click unselects",
                   {true, true, false},
                   1,
                   Qt::ControlModifier,
                   {false, true, false},
                   true},
        SelectCase{"ctrl-click on the last selected empties the selection",
                   {false, true, false},
                   2,
                   Qt::ControlModifier,
                   {false, false, false},
                   false},
        SelectCase{
            "empty place clears", {true, true, false}, 0, kNone, {false, false, false}, false}));

TEST_F(CanvasEditingTest, TopmostHitItemWins) {
    add(makeItem(kRectangle, 0, 0, 400, 400));
    // The click at the origin is inside both items. The later one in the list lies higher in the
    // stack and must be the one selected.
    add(makeItem(kEllipse, 0, 0, 100, 100));
    click(0, 0);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));
}

// ---- moves ---------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    // Decides whether the threshold applies: an item selected by this very press stays put until
    // the pointer is more than 2 pixels away, whereas one selected earlier follows at once.
    bool selectedBefore;
    int dx;  // pixels dragged to the right
    int expectedCenterX;
};

class MoveTest : public CanvasEditingTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, ThresholdOfTwoPixels) {
    const MoveCase c = GetParam();
    // The odd 3 units expose the rounding. A move starts from the rounded screen centre, so 3
    // pixels lead to 30 and not to 33.
    TItemStatus it = makeItem(kRectangle, 3, 0, 200, 100);  // screen centre Round(0.3) = 0
    it.selected = c.selectedBefore;
    add(it);
    f->setItemSelect();
    // Cleared after the set-up so that the check below sees the effect of the drag alone.
    f->document().modified = false;
    drag(0, 0, c.dx, 0);
    EXPECT_EQ(f->list().items[1].centerX, c.expectedCenterX) << c.name;
    EXPECT_EQ(f->document().modified, c.expectedCenterX != 3) << c.name;
    EXPECT_TRUE(f->editor().drag.holdPosition);  // reset by every release
}

// Pressing and releasing an already selected item in place still rewrites its centre from 3 to 0,
// and so marks the document as modified.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTest,
    ::testing::Values(MoveCase{"unselected, in place: only selected", false, 0, 3},
                      MoveCase{"unselected, 2 pixels: stays", false, 2, 3},
                      MoveCase{"unselected, 3 pixels: moves", false, 3, 30},
                      // Recomputed from its rounded screen centre: 0.3 pixels are lost.
                      MoveCase{"selected, in place: snaps to its screen pixel", true, 0, 0},
                      MoveCase{"selected, 1 pixel: moves", true, 1, 10}));

TEST_F(CanvasEditingTest, DragMovesEverySelectedItem) {
    add(makeSelectedItem(kRectangle, -600, 0, 200, 100));
    add(makeSelectedItem(kRectangle, 600, 200, 200, 100));
    add(makeItem(kRectangle, 0, 400, 200, 100));
    f->setItemSelect();
    // Pressed on the first item, which is already selected, so no threshold holds the move back.
    // The 3 pixels right and 1 down add 30 and 10 units to each selected item.
    ed->press(kOx - 60, kOy, kNone);
    ed->move(kOx - 57, kOy + 1);
    ed->release(kOx - 57, kOy + 1);
    EXPECT_EQ(f->list().items[1].centerX, -570);
    EXPECT_EQ(f->list().items[2].centerX, 630);
    EXPECT_EQ(f->list().items[2].centerY, 210);
    // The unselected item must not follow the others.
    EXPECT_EQ(f->list().items[3].centerX, 0);
}

// ---- rubber band ---------------------------------------------------------------------------

TEST_F(CanvasEditingTest, RubberBandTakesWhollyInsideItemsInEitherDirection) {
    add(makeItem(kRectangle, 0, 0, 200, 100));                     // -10..10 x -5..5 pixels: inside
    add(makeItem(kRectangle, 300, 0, 200, 100));                   // 20..40: partly outside
    TItemStatus turned = makeItem(kRectangle, -200, 0, 200, 100);  // -30..-10, turned
    turned.angle = 90;  // its turned box reaches y = ±10, its unturned one stays inside
    add(turned);
    // The second pass drags from right to left, so the corners of the band arrive in reverse
    // order. Both start points lie off the items, as a press on an item would start a move instead
    // of a band.
    for (const auto& [x1, x2] : {std::pair{-35, 30}, std::pair{30, -35}}) {
        // Clears what the previous pass selected, so that each direction is judged by itself.
        f->notSelect();
        drag(x1, -8, x2, 8);
        // The turned item is taken although it reaches y = ±10 and the band only ±8: the band is
        // compared with the unturned box, which ends at ±5.
        EXPECT_EQ(selection(), (std::vector<bool>{true, false, true})) << x1;
        EXPECT_TRUE(f->list().anySelected);
    }
    f->notSelect();
    drag(-35, 30, 30, 40);  // catches nothing: nothing counts as selected
    EXPECT_FALSE(f->list().anySelected);
}

// ---- tools ---------------------------------------------------------------------------------

TEST_F(CanvasEditingTest, TextToolAddsTextAtTheReleaseAndReturns) {
    ed->toolButton(1);
    ASSERT_EQ(f->editor().toolMode(), kToolText);
    // 20 and 10 pixels from the origin become the centre at 200 and 100 units.
    click(20, 10);
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].kind, kText);
    EXPECT_EQ(f->list().items[1].text, QStringLiteral("新しい文字"));
    EXPECT_EQ(f->list().items[1].centerX, 200);
    EXPECT_EQ(f->list().items[1].centerY, 100);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
    // The new text is left unselected.
    EXPECT_FALSE(f->list().anySelected);
}

TEST_F(CanvasEditingTest, ShapeToolsDrawFromPressToRelease) {
    for (const auto& [button, kind] : {std::pair{2, kRectangle}, std::pair{3, kEllipse}}) {
        // Keeps only the scratch slot, so that each shape drawn is item 1 again.
        f->list().items.resize(1);
        ed->toolButton(button);
        drag(-10, -10, 30, 10);
        ASSERT_EQ(f->list().High(), 1);
        const TItemStatus& it = f->list().items[1];
        EXPECT_EQ(it.kind, kind);
        // From -10 to 30 is 40 pixels, or 400 units, with its middle at 10 pixels, or 100 units.
        EXPECT_EQ(it.width, 400);
        EXPECT_EQ(it.height, 200);
        EXPECT_EQ(it.centerX, 100);
        EXPECT_EQ(f->editor().toolMode(), kToolSelect);
    }
}

TEST_F(CanvasEditingTest, FullPageRefusesNewItemsAndReturnsToSelect) {
    for (int k = 0; k < kMaxItemsPerSide; ++k) add(makeItem(kRectangle, 0, 0, 10, 10));
    for (int button : {1, 2, 3}) {
        // Forgets the message of the previous tool, so that each refusal has to show its own.
        fb.clear();
        ed->toolButton(button);
        // One gesture serves all three tools: the text tool acts at the release, the shape tools
        // use both ends.
        drag(50, 50, 60, 60);
        EXPECT_EQ(f->list().High(), kMaxItemsPerSide) << button;
        EXPECT_TRUE(fb.shown(tooManyItemsText())) << button;
        // A refused item must not leave the tool active, or the next press would try to add one
        // again.
        EXPECT_EQ(f->editor().toolMode(), kToolSelect) << button;
    }
}

TEST_F(CanvasEditingTest, HoveringTheCornerEntersTheScaleToolAndDraggingScales) {
    add(makeSelectedItem(kRectangle, 0, 0, 200, 100));  // box -100..100 x -50..50 units
    f->setItemSelect();
    // The corner is at (10, 5), so this point is one pixel short of it both ways, within its
    // reach.
    ed->move(kOx + 9, kOy + 4);  // in the 4-pixel corner at (10, 5)
    EXPECT_EQ(f->editor().toolMode(), kToolScale);
    EXPECT_EQ(host.cursor, CanvasCursor::ResizeDiagonal);
    // Moving away without pressing gives the select tool and the default cursor back.
    ed->move(kOx, kOy);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
    EXPECT_EQ(host.cursor, CanvasCursor::Default);
    // The hover has to come before the press, since it is what changes the tool to scaling.
    ed->move(kOx + 10, kOy + 5);
    ed->press(kOx + 10, kOy + 5, kNone);
    // The top-left corner is at (-10, -5). The pointer was 20 x 10 pixels from it and is now 40 x
    // 20, hence the factor 2.
    ed->move(kOx + 30, kOy + 15);  // twice the box's extent from its top-left corner
    ed->release(kOx + 30, kOy + 15);
    EXPECT_EQ(f->list().items[1].width, 400);
    EXPECT_EQ(f->list().items[1].height, 200);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

TEST_F(CanvasEditingTest, RotateToolIsOfferedForOneItemAndTurnsIt) {
    TItemStatus a = makeSelectedItem(kRectangle, 0, 0, 200, 100);
    a.angle = 10;
    add(a);
    add(makeItem(kRectangle, 600, 0, 200, 100));
    f->setItemSelect();
    // Nothing has been clicked yet, so the button is refreshed by hand; the clicks below do it
    // themselves.
    ed->updateRotateButton();
    EXPECT_TRUE(f->editor().toolbar.rotateEnabled);
    click(60, 0);  // a plain click adds the second item
    EXPECT_FALSE(f->editor().toolbar.rotateEnabled);
    // Shift keeps only the first item, which makes the selection single again and brings the
    // button back.
    click(0, 0, Qt::ShiftModifier);
    EXPECT_TRUE(f->editor().toolbar.rotateEnabled);

    f->document().modified = false;
    ed->toolButton(5);
    drag(0, -30, 30, 0);  // from above the pivot to its right: a clockwise quarter
    // Angles count counter-clockwise, so the clockwise quarter gives 10 - 90 = -80, which is
    // stored as 280.
    EXPECT_EQ(f->list().items[1].angle, 280);
    // The item turns about its own centre, which therefore stays where it was.
    EXPECT_EQ(f->list().items[1].centerX, 0);
    EXPECT_TRUE(f->document().modified);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

TEST_F(CanvasEditingTest, RotateToolRefusesAPhotoTooBigToTurn) {
    // One unit over the limit in width is enough for a refusal, though the height is small.
    add(makeSelectedItem(kPhoto, 0, 0, kMaxRotatableSize + 1, 100));
    f->setItemSelect();
    ed->toolButton(5);
    drag(0, -30, 30, 0);
    EXPECT_TRUE(fb.shown(rotateRefusalText()));
    // The refusal leaves the angle alone and, as after a completed turn, returns to the select
    // tool.
    EXPECT_EQ(f->list().items[1].angle, 0);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

struct StackCase {
    const char* name;
    int key;                 // with Ctrl, or 0 for the tool button
    int button;              // 7 front, 14 back
    // The centres 1, 2 and 3 serve as names for the items, since neither action changes them.
    std::vector<int> order;  // centerX of the items from the bottom of the stack up
};

class StackTest : public CanvasEditingTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackTest, FrontAndBack) {
    const StackCase c = GetParam();
    add(makeItem(kRectangle, 1, 0, 10, 10));
    // The middle item is the selected one, so a move either way is visible and the other two must
    // keep their relative order.
    add(makeSelectedItem(kRectangle, 2, 0, 10, 10));
    add(makeItem(kRectangle, 3, 0, 10, 10));
    f->setItemSelect();
    // Keyboard and tool button are two ways to the same action and are held to the same result.
    if (c.key != 0)
        ed->keyDown(c.key, Qt::ControlModifier);
    else
        ed->toolButton(c.button);
    std::vector<int> order;
    for (int i = 1; i <= f->list().High(); ++i) order.push_back(f->list().items[i].centerX);
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_TRUE(f->document().modified) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, StackTest,
                         ::testing::Values(StackCase{"ctrl+f", Qt::Key_F, 0, {1, 3, 2}},
                                           StackCase{"ctrl+b", Qt::Key_B, 0, {2, 1, 3}},
                                           StackCase{"front button", 0, 7, {1, 3, 2}},
                                           StackCase{"back button", 0, 14, {2, 1, 3}}));

TEST_F(CanvasEditingTest, ScrollToolKeepsTheGrabbedPointUnderThePointer) {
    ed->toolButton(9);
    ed->press(kOx, kOy, kNone);
    ed->move(kOx + 5, kOy - 2);
    // 5 pixels right and 2 up are 50 and -20 units.
    EXPECT_EQ(f->view().scrollX, 50);
    EXPECT_EQ(f->view().scrollY, -20);
    ed->move(kOx + 5, kOy - 2);  // the origin followed: no further scroll
    EXPECT_EQ(f->view().scrollX, 50);
    ed->release(kOx + 5, kOy - 2);
    // Scrolling stays active after the release, unlike the tools that add, scale or turn an item
    // and then return to selecting.
    EXPECT_EQ(f->editor().toolMode(), kToolScroll);
}

TEST_F(CanvasEditingTest, DoubleClicks) {
    add(makeItem(kText, 0, 0, 200, 100));
    add(makeItem(kPhoto, 0, 0, 400, 400));       // above the text in the stack
    ed->doubleClick(kOx + 50, kOy + 50, kNone);  // an empty place with nothing selected
    EXPECT_EQ(host.guideToggles, 1);
    EXPECT_TRUE(host.dialogs.empty());
    // Ends the first gesture before the next double click begins.
    ed->release(kOx + 50, kOy + 50);
    ed->doubleClick(kOx, kOy, kNone);  // on the text under the photo
    // The dialog gets the slot of the text even though the photo lies above it at this point, and
    // the selection follows the text too.
    EXPECT_EQ(host.dialogs, std::vector<int>{1});
    EXPECT_EQ(selection(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(f->editor().drag.textDialogShown);
}

TEST_F(CanvasEditingTest, ItemTextWriteBackRemovesAnEmptyText) {
    add(makeItem(kText, 0, 0, 200, 100));
    setItemText(*f, 1, QStringLiteral("春"));
    EXPECT_EQ(f->list().items[1].text, QStringLiteral("春"));
    // Writing back an empty string deletes the item, so its slot must not be used after such a
    // call.
    setItemText(*f, 1, QString());
    EXPECT_EQ(f->list().High(), 0);
}

TEST_F(CanvasEditingTest, ScaleToolByButtonScalesOnRelease) {
    add(makeSelectedItem(kRectangle, 0, 0, 200, 100));
    f->setItemSelect();
    // Chosen by button, the tool needs no hovering over the corner first.
    ed->toolButton(4);
    ASSERT_EQ(f->editor().toolMode(), kToolScale);
    // The distance from the top-left corner (-10, -5) shrinks from 20 x 10 to 10 x 5 pixels, hence
    // the factor 0.5.
    drag(10, 5, 0, 0);  // half the box's extent from its top-left corner
    EXPECT_EQ(f->list().items[1].width, 100);
    EXPECT_EQ(f->list().items[1].height, 50);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

struct SideCase {
    int page;
    int x;  // release point relative to the spine
    int side;
};

class SideTest : public CanvasEditingTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideTest, ReleaseChoosesTheSideOfTheSpread) {
    const SideCase c = GetParam();
    f->switchToPage(c.page, kSideAuto);
    // 60 pixels down on a page without items, so the click only chooses a side.
    click(c.x, 60);
    EXPECT_EQ(f->book().pageSide, c.side) << c.page << " " << c.x;
}

// The spine itself counts as left; the right side starts one pixel further. On page 1 and on the
// last page index the side is fixed, right and left respectively, even when the click falls on the
// other half.
INSTANTIATE_TEST_SUITE_P(Cases, SideTest,
                         ::testing::Values(SideCase{5, 1, kSideRight}, SideCase{5, 0, kSideLeft},
                                           SideCase{5, -30, kSideLeft},
                                           SideCase{1, -30, kSideRight},
                                           SideCase{kPageIndexCount - 1, 30, kSideLeft}));

// ---- keyboard ------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    bool fieldFocus;
    ToolMode toolBefore;
    // Holds a single element after a deletion, because only one item is left then.
    std::vector<bool> selected;  // of the two items after the key
    // After a deletion the former second item has moved up into slot 1, so 600 is expected.
    int firstCenterX;            // of item 1 after the key
    ToolMode toolAfter;
    // The return value of keyDown: false leaves the key to the control that has the focus.
    bool taken;
};

class KeyTest : public CanvasEditingTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, KeyboardMap) {
    const KeyCase c = GetParam();
    add(makeSelectedItem(kRectangle, 0, 0, 200, 100));
    add(makeItem(kRectangle, 600, 0, 200, 100));
    f->setItemSelect();
    // The other cases begin with the select tool, which is already active after the set-up.
    if (c.toolBefore == kToolScroll) f->setToolMode(kToolScroll);
    host.fieldFocus = c.fieldFocus;
    EXPECT_EQ(ed->keyDown(c.key, c.mods), c.taken) << c.name;
    EXPECT_EQ(selection(), c.selected) << c.name;
    EXPECT_EQ(f->list().items[1].centerX, c.firstCenterX) << c.name;
    EXPECT_EQ(f->editor().toolMode(), c.toolAfter) << c.name;
}

const auto kCtrl = Qt::ControlModifier;
// An arrow key moves by one pixel, which is 10 units here, even while a field has the focus;
// Delete is left to the field in that case. F2 to F4 keep the selection, while F5 and F1 clear it.
// During scrolling F1 changes nothing but still counts as taken. The case for the up key only
// shows that the horizontal position stays, as centerY is not compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTest,
    ::testing::Values(
        KeyCase{"ctrl+a", Qt::Key_A, kCtrl, false, kToolSelect, {true, true}, 0, kToolSelect, true},
        KeyCase{
            "ctrl+d", Qt::Key_D, kCtrl, false, kToolSelect, {false, false}, 0, kToolSelect, true},
        KeyCase{"escape",
                Qt::Key_Escape,
                kNone,
                false,
                kToolSelect,
                {false, false},
                0,
                kToolSelect,
                true},
        KeyCase{
            "left", Qt::Key_Left, kNone, false, kToolSelect, {true, false}, -10, kToolSelect, true},
        KeyCase{"right in a field",
                Qt::Key_Right,
                kNone,
                true,
                kToolSelect,
                {true, false},
                10,
                kToolSelect,
                true},
        KeyCase{"up", Qt::Key_Up, kNone, false, kToolSelect, {true, false}, 0, kToolSelect, true},
        KeyCase{
            "delete", Qt::Key_Delete, kNone, false, kToolSelect, {false}, 600, kToolSelect, true},
        KeyCase{"backspace",
                Qt::Key_Backspace,
                kNone,
                false,
                kToolSelect,
                {false},
                600,
                kToolSelect,
                true},
        KeyCase{"delete in a number field edits it",
                Qt::Key_Delete,
                kNone,
                true,
                kToolSelect,
                {true, false},
                0,
                kToolSelect,
                false},
        KeyCase{"f2", Qt::Key_F2, kNone, false, kToolSelect, {true, false}, 0, kToolText, true},
        KeyCase{
            "f3", Qt::Key_F3, kNone, false, kToolSelect, {true, false}, 0, kToolRectangle, true},
        KeyCase{"f4", Qt::Key_F4, kNone, false, kToolSelect, {true, false}, 0, kToolCircle, true},
        KeyCase{"f5", Qt::Key_F5, kNone, false, kToolSelect, {false, false}, 0, kToolScroll, true},
        KeyCase{"f1", Qt::Key_F1, kNone, false, kToolSelect, {false, false}, 0, kToolSelect, true},
        KeyCase{"f1 while scrolling does nothing",
                Qt::Key_F1,
                kNone,
                false,
                kToolScroll,
                {true, false},
                0,
                kToolScroll,
                true},
        KeyCase{"a plain letter goes to the focused control",
                Qt::Key_A,
                kNone,
                false,
                kToolSelect,
                {true, false},
                0,
                kToolSelect,
                false}));

TEST_F(CanvasEditingTest, CtrlMarksUntilKeyUpAndPasteRespectsTheLimit) {
    add(makeSelectedItem(kRectangle, 0, 0, 200, 100));
    f->setItemSelect();
    ed->keyDown(Qt::Key_C, kCtrl);
    // The Ctrl combination clears this flag, and it stays cleared until keyUp.
    EXPECT_FALSE(f->editor().drag.ctrlReleased);
    ed->keyUp();
    EXPECT_TRUE(f->editor().drag.ctrlReleased);
    ed->keyDown(Qt::Key_V, kCtrl);
    ASSERT_EQ(f->list().High(), 2);
    // The copy is placed 50 units to the right of its original at 0.
    EXPECT_EQ(f->list().items[2].centerX, 50);
    while (f->list().High() < kMaxItemsPerSide) add(makeItem(kRectangle, 0, 0, 10, 10));
    // Marks an item by hand so that there is something to paste, which leaves the limit as the
    // only reason for a refusal.
    f->list().items[1].copyMark = true;
    ed->keyDown(Qt::Key_V, kCtrl);
    EXPECT_EQ(f->list().High(), kMaxItemsPerSide);
    EXPECT_TRUE(fb.shown(tooManyItemsText()));
}

TEST_F(CanvasEditingTest, UndoButtonRestoresTheLastSnapshotWithTheHourglassBalanced) {
    add(makeSelectedItem(kRectangle, 0, 0, 200, 100));
    f->setItemSelect();
    // The arrow key takes the snapshot that the undo button goes back to, so no separate call is
    // needed before it.
    ed->keyDown(Qt::Key_Right, kNone);
    EXPECT_EQ(f->list().items[1].centerX, 10);
    ed->toolButton(8);
    EXPECT_EQ(f->list().items[1].centerX, 0);
    // Every hourglass switched on must be switched off again, or the wait cursor would stay after
    // the undo.
    EXPECT_EQ(fb.count("hourglassOn"), fb.count("hourglassOff"));
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

// ---- photo drop ----------------------------------------------------------------------------

TEST_F(CanvasEditingTest, DropIsRefusedOnAFullSideOfTheSpread) {
    f->switchToPage(3, kSideRight);
    // At 500 units the items lie on the right half, so they fill that side and leave the left one
    // empty.
    for (int k = 0; k < kMaxItemsPerSide; ++k) add(makeItem(kRectangle, 500, 0, 10, 10));
    addStoredPhoto();
    // True even though the current side is full: the limit is checked only by the drop itself.
    ASSERT_TRUE(ed->canDropPhoto());
    // The last click on the canvas was on the right-hand page: the drop on the left is refused.
    click(30, 50);
    ASSERT_EQ(f->book().pageSide, kSideRight);
    // Dropped over the left half, yet refused: what counts is the side chosen by the last click,
    // not the place of the drop.
    ed->dropPhoto(kOx - 50, kOy);
    EXPECT_EQ(f->list().High(), kMaxItemsPerSide);
    EXPECT_TRUE(fb.shown(tooManyItemsText()));
    // A click on the left-hand page makes room there.
    click(-30, 50);
    ASSERT_EQ(f->book().pageSide, kSideLeft);
    f->document().modified = false;
    ed->dropPhoto(kOx - 50, kOy);
    // The total may exceed the limit, because items are counted for each side separately.
    ASSERT_EQ(f->list().High(), kMaxItemsPerSide + 1);
    EXPECT_EQ(f->list().items.back().kind, kPhoto);
    EXPECT_EQ(f->list().items.back().centerX, -500);
    EXPECT_TRUE(f->document().modified);
    // Only one photo was stored, so row 1 of the strip has none to offer.
    f->photos().photoStripRow = 1;
    EXPECT_FALSE(ed->canDropPhoto());
}

TEST_F(CanvasEditingTest, DropOfAPhotoWhoseStoredPictureCannotBeReadChangesNothing) {
    addStoredPhoto();
    const QString picture = f->photoStorePath() + QStringLiteral("/0.bmp");
    // Replaces the stored picture with bytes that begin like a bitmap but cannot be read as one.
    ASSERT_TRUE(writeFile(picture, QByteArray("BM not a bitmap")));
    f->document().modified = false;
    // Makes sure that no undo step exists beforehand; otherwise the same check after the drop
    // would prove nothing.
    ASSERT_EQ(f->editor().undoKind, 0);
    ed->dropPhoto(kOx + 50, kOy);
    EXPECT_EQ(f->list().High(), 0);
    EXPECT_FALSE(f->document().modified);
    EXPECT_EQ(f->editor().undoKind, 0);  // no undo step taken
    EXPECT_TRUE(fb.shown(QStringLiteral("画像を読み込めませんでした。\n0.bmp")));
    // Once readable again, the same drop places the photo.
    ASSERT_TRUE(writeBmpFile(picture, solidImage(40, 30, qRgb(200, 0, 0))));
    // The failed attempt must leave nothing behind that blocks a later one.
    ed->dropPhoto(kOx + 50, kOy);
    EXPECT_EQ(f->list().High(), 1);
    EXPECT_TRUE(f->document().modified);
}

}  // namespace
}  // namespace tav::test
