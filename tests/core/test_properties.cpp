// Property toolbar: page coordinates of the box corner, the millimetre and point conversions
// (halves to even), the selection rules of the controls, the commit into the items with its
// failure path and the photo angle limit, the key filters and the colour box.
#include <climits>

#include "edit/properties.h"
#include "edit/rotatetool.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Item coordinates have their origin at the middle of the cover but at the fold, half way down, on
// inner pages. The contexts below cover these cases, and all lengths are tenths of a millimetre.
const PageContext kCover{QStringLiteral("Basic"), 0, 0};  // cover 2570 x 1820
const PageContext kRight{QStringLiteral("Basic"), 3, 2};  // inner 1480 x 1480, spine 130
const PageContext kLeft{QStringLiteral("Basic"), 3, 1};
const PageContext kPetitLeft{QStringLiteral("Petit"), 3, 1};  // inner 1280 x 1340

// One point in both systems: org as items store it, onPage counted from the top-left corner of the
// shown page.
struct PointCase {
    const char* name;
    PageContext ctx;
    QPoint org, onPage;
};

class PageContextTest : public ::testing::TestWithParam<PointCase> {};

// Both directions are checked with the same pair, so a change to one conversion that is not made
// in the other fails here. An empty result would also fail the comparison.
TEST_P(PageContextTest, PagePointAndItsInverse) {
    const PointCase c = GetParam();
    EXPECT_EQ(c.ctx.toPage(c.org.x(), c.org.y()), c.onPage) << c.name;
    EXPECT_EQ(c.ctx.toOrg(c.onPage.x(), c.onPage.y()), c.org) << c.name;
}

// On the cover the offset is half the size, 2570 / 2 = 1285 and 1820 / 2 = 910. The left-hand
// Basic page shows 1480 - 130 = 1350 beside the spine, so x = -1350 becomes 0; the Petit page
// loses nothing, so its left edge is -1280. Vertically the offset is half the page height, 740 or
// 670.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageContextTest,
    ::testing::Values(
        PointCase{"cover counts from its corner", kCover, {0, 0}, {1285, 910}},
        PointCase{"right-hand page counts from the fold", kRight, {100, -740}, {100, 0}},
        PointCase{"left-hand page from its shown left edge", kLeft, {-1350, -740}, {0, 0}},
        PointCase{"Petit left-hand page in full", kPetitLeft, {-1280, 0}, {0, 670}}));

// The arguments are long long so that the sum can be formed before it is tested. INT_MIN - 1350
// and INT_MAX + 1285 leave the int range only through the page offset, while 3000000000 - 740 is
// outside it anyway; each gives an empty result instead of a wrapped number.
TEST(PageContextTest, ValuesBeyondTheIntRangeAreRefused) {
    EXPECT_FALSE(kLeft.toOrg(static_cast<long long>(INT_MIN), 0).has_value());
    EXPECT_FALSE(kCover.toPage(static_cast<long long>(INT_MAX), 0).has_value());
    EXPECT_FALSE(kRight.toOrg(0, 3000000000LL).has_value());
}

// The item is given by its centre and size in tenths of a millimetre; the strings are what the
// boxes must show in whole millimetres.
struct ShowCase {
    const char* name;
    PageContext ctx;
    int cx, cy, w, h;
    const char *x, *y, *width, *height;
};

class ShowOneItemTest : public ::testing::TestWithParam<ShowCase> {};

// The list has an entry of its own at index 0, so the first item passed to itemList is items[1];
// the other tests count the same way. The corner shown is the centre less half the size, moved
// into page coordinates and then rounded.
TEST_P(ShowOneItemTest, CornerAndSizeInWholeMillimetresHalvesToEven) {
    const ShowCase c = GetParam();
    auto items = itemList({makeSelectedItem(kRectangle, c.cx, c.cy, c.w, c.h)});
    // More than a full turn, to show that the angle box gives the stored number and does not
    // reduce it to 90.
    items[1].angle = 450;
    items[1].color = 0x00123456;
    PropertyControls pc;
    ShowSelectionProperties(items, c.ctx, pc);
    EXPECT_EQ(pc.placeX, QLatin1String(c.x)) << c.name;
    EXPECT_EQ(pc.placeY, QLatin1String(c.y)) << c.name;
    EXPECT_EQ(pc.width, QLatin1String(c.width)) << c.name;
    EXPECT_EQ(pc.height, QLatin1String(c.height)) << c.name;
    EXPECT_EQ(pc.angle, QStringLiteral("450"));
    EXPECT_EQ(pc.colorBox.selected(), 0x00123456u);
    EXPECT_FALSE(pc.textControlsEnabled);
    EXPECT_TRUE(pc.sizeEnabled);
}

// Halving and the conversion to millimetres round separately, both with halves to even. On the
// cover x is 0 - 18 + 1285 = 1267, shown as 127, and y is 0 - 22 + 910 = 888, shown as 89. The
// left page gives -1300 - 50 + 1350 = 0. The last box starts left of the fold at -100 - 20 = -120
// and shows -12: values off the page are not clamped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowOneItemTest,
    ::testing::Values(
        // corner 400 - 125 = 275 -> 27.5 -> 28; 0 - 75 + 740 = 665 -> 66.5 -> 66
        ShowCase{"right page, halves both ways", kRight, 400, 0, 250, 150, "28", "66", "25", "15"},
        // Round(35 / 2) = 18, Round(45 / 2) = 22; widths 3.5 -> 4, 4.5 -> 4
        ShowCase{"cover, odd sizes", kCover, 0, 0, 35, 45, "127", "89", "4", "4"},
        ShowCase{"left page from its left edge", kLeft, -1300, -700, 100, 80, "0", "0", "10", "8"},
        ShowCase{"box beyond the page edge", kRight, -100, 900, 40, 40, "-12", "162", "4", "4"}));

// Font size and line pitch are stored in tenths of a millimetre and shown in whole points, 85 * 72
// / 254 = 24.09. Where the list has that size its index is set as well; 15 is not in the list, so
// the text stands alone with index -1.
TEST(ShowSelectionTest, OneTextItemShowsPointsFaceDirectionAndAlignment) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 141)});
    // The leading @ marks the face for vertical writing. It sets the direction and is left out of
    // the search in the font list, so the item still matches the second entry.
    items[1].fontName = QStringLiteral("@IPAPGothic");
    items[1].fontSize = 85;   // 24.09 pt
    items[1].linePitch = 53;  // 15.02 pt
    items[1].align = kAlignEndV;
    PropertyControls pc;
    pc.fontEntries = {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")};
    // Filled beforehand, so the check at the end proves that the boxes are emptied and not just
    // left untouched.
    pc.width = pc.height = QStringLiteral("7");
    ShowSelectionProperties(items, kRight, pc);
    EXPECT_TRUE(pc.textControlsEnabled);
    EXPECT_EQ(pc.fontSize.text, QStringLiteral("24"));
    EXPECT_EQ(pc.fontSize.index, 10);
    EXPECT_EQ(pc.rowInterval.text, QStringLiteral("15"));
    EXPECT_EQ(pc.rowInterval.index, -1);
    EXPECT_EQ(pc.fontIndex, 1);
    EXPECT_EQ(pc.direction, WritingDirection::Vertical);
    EXPECT_EQ(pc.alignment, AlignmentButton::Tail);
    // A text item's size follows from its text: the size boxes are disabled and empty.
    EXPECT_FALSE(pc.sizeEnabled);
    EXPECT_TRUE(pc.width.isEmpty() && pc.height.isEmpty());
}

TEST(ShowSelectionTest, FaceIsMatchedExactlyAndCaseSensitively) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
    items[1].fontName = QStringLiteral("ipapgothic");
    PropertyControls pc;
    pc.fontEntries = {QStringLiteral("IPAPGothic")};
    ShowSelectionProperties(items, kRight, pc);
    EXPECT_EQ(pc.fontIndex, -1);
}

// Values the items have in common are not shown either: both have the same angle, yet the angle
// box is empty. An empty box matters to the commit, which leaves that field of the items alone.
TEST(ShowSelectionTest, SeveralItemsShowEmptyBoxesAndNoColour) {
    auto items = itemList(
        {makeSelectedItem(kText, 0, 0, 300, 35), makeSelectedItem(kText, 50, 50, 200, 35)});
    PropertyControls pc;
    // A colour is chosen first so that index -1 can result only from clearing it.
    pc.colorBox.select(0xFF0000);
    ShowSelectionProperties(items, kRight, pc);
    for (const QString* box : {&pc.placeX, &pc.placeY, &pc.width, &pc.height, &pc.angle,
                               &pc.fontSize.text, &pc.rowInterval.text})
        EXPECT_TRUE(box->isEmpty());
    EXPECT_EQ(pc.colorBox.index, -1);
    EXPECT_EQ(pc.fontSize.index, -1);
    EXPECT_EQ(pc.fontIndex, -1);
    EXPECT_EQ(pc.direction, WritingDirection::None);
    EXPECT_EQ(pc.alignment, AlignmentButton::None);
    EXPECT_TRUE(pc.textControlsEnabled);
}

// A single item of another kind is enough to disable the font controls, and a single text item is
// enough to disable the size boxes. The position stays editable for any mixture here.
TEST(ShowSelectionTest, TextWithRectangleDisablesFontAndSizeControls) {
    auto items = itemList(
        {makeSelectedItem(kText, 0, 0, 300, 35), makeSelectedItem(kRectangle, 0, 0, 100, 100)});
    PropertyControls pc;
    // Set to true so that the test sees them being switched off.
    pc.textControlsEnabled = pc.textButtonsEnabled = true;
    ShowSelectionProperties(items, kRight, pc);
    EXPECT_FALSE(pc.textControlsEnabled);
    EXPECT_FALSE(pc.textButtonsEnabled);
    EXPECT_FALSE(pc.sizeEnabled);
    EXPECT_TRUE(pc.placeEnabled);
}

// The only item is not selected. The call then leaves the controls as they are instead of clearing
// them, so the last values remain visible.
TEST(ShowSelectionTest, NothingSelectedKeepsTheLastContents) {
    auto items = itemList({makeItem(kRectangle, 0, 0, 100, 100)});
    PropertyControls pc;
    pc.placeX = QStringLiteral("42");
    pc.colorBox.select(0x0000FF);
    ShowSelectionProperties(items, kRight, pc);
    EXPECT_EQ(pc.placeX, QStringLiteral("42"));
    EXPECT_EQ(pc.colorBox.selected(), 0x0000FFu);
}

// A stored alignment code, the writing direction it is read in and the button that stands for it.
struct AlignCase {
    int align;
    bool vertical;
    AlignmentButton button;
};

class AlignCodeTest : public ::testing::TestWithParam<AlignCase> {};

// The way back is tested only where a button exists, because None has no code to return to.
TEST_P(AlignCodeTest, ButtonsAndCodesPerDirection) {
    const AlignCase c = GetParam();
    EXPECT_EQ(alignButtonFor(c.align, c.vertical), c.button);
    if (c.button != AlignmentButton::None) {
        EXPECT_EQ(alignCode(c.button, c.vertical), c.align);
    }
}

// Head and tail have separate codes per direction, 0 and 1 for horizontal, 2 and 3 for vertical;
// the centre shares 4. A code of the other direction, such as 2 in horizontal text, and an unknown
// one such as 7 press no button.
INSTANTIATE_TEST_SUITE_P(Cases, AlignCodeTest,
                         ::testing::Values(AlignCase{0, false, AlignmentButton::Head},
                                           AlignCase{4, false, AlignmentButton::Centre},
                                           AlignCase{1, false, AlignmentButton::Tail},
                                           AlignCase{2, false, AlignmentButton::None},
                                           AlignCase{2, true, AlignmentButton::Head},
                                           AlignCase{4, true, AlignmentButton::Centre},
                                           AlignCase{3, true, AlignmentButton::Tail},
                                           AlignCase{0, true, AlignmentButton::None},
                                           AlignCase{7, false, AlignmentButton::None}));

// Runs a commit with recorded messages. shapeColor is passed by reference, so a test can see the
// colour that new shapes will take.
class ApplyTest : public ::testing::Test {
  protected:
    ApplyResult apply(std::vector<TItemStatus>& items, PropertyControls& pc,
                      const PageContext& ctx = kRight) {
        return ApplyProperties(items, ctx, pc, shapeColor, fb);
    }
    // The controls as the toolbar shows the selection of items on the right-hand page.
    static PropertyControls shown(const std::vector<TItemStatus>& items,
                                  const QStringList& fonts = {}) {
        PropertyControls pc;
        // The entries must be in place before the selection is shown, because the item's face is
        // looked up in them; later the index would stay at -1.
        pc.fontEntries = fonts;
        ShowSelectionProperties(items, kRight, pc);
        return pc;
    }
    RecordingFeedback fb;
    std::uint32_t shapeColor = 0;
};

// Half of 251 rounds to 126 and half of 149 to 74. The position is worked out before the size
// changes, so the new corner is 406 - 125 = 281, a tenth off the 280 asked for, yet it still shows
// as 28. Swapping the two steps would move the centre to 405.
TEST_F(ApplyTest, CommitSnapsOneItemToWholeMillimetresWithTheCornerPlacedAtTheOldSize) {
    auto items = itemList({makeSelectedItem(kRectangle, 403, 7, 251, 149)});
    PropertyControls pc = shown(items);
    ASSERT_EQ(pc.placeX, QStringLiteral("28"));  // 403 - 126 = 277
    ASSERT_EQ(pc.placeY, QStringLiteral("67"));  // 7 - 74 + 740 = 673
    const ApplyResult r = apply(items, pc);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.failed);
    // Centre from the corner (280, 670) with the old size: (126 + 280, 74 + 670 - 740); then
    // the new size about that centre.
    EXPECT_EQ(items[1].centerX, 406);
    EXPECT_EQ(items[1].centerY, 4);
    EXPECT_EQ(items[1].width, 250);
    EXPECT_EQ(items[1].height, 150);
    EXPECT_TRUE(fb.messages().isEmpty());
}

// Here the round trip is exact: 405 - 125 = 280 and 5 - 75 + 740 = 670 show as 28 and 67, which
// lead back to the same centre. changed must stay false, so a commit without an edit does not
// count as one.
TEST_F(ApplyTest, CommitOfAnItemOnWholeMillimetresChangesNothing) {
    auto items = itemList({makeSelectedItem(kRectangle, 405, 5, 250, 150)});
    PropertyControls pc = shown(items);
    EXPECT_FALSE(apply(items, pc).changed);
    EXPECT_EQ(items[1].centerX, 405);
}

// With three items of which two are selected, all boxes start empty and just the width is filled
// in. Each selected item grows about its own centre, keeps its height and position, and the
// unselected third one keeps its width.
TEST_F(ApplyTest, OnlyTheWidthGoesToEverySelectedItem) {
    auto items = itemList({makeSelectedItem(kRectangle, 10, 20, 100, 100),
                           makeSelectedItem(kEllipse, -300, 40, 60, 70),
                           makeItem(kRectangle, 0, 0, 10, 10)});
    PropertyControls pc = shown(items);
    pc.width = QStringLiteral("30");
    EXPECT_TRUE(apply(items, pc).changed);
    EXPECT_EQ(items[1].width, 300);
    EXPECT_EQ(items[2].width, 300);
    EXPECT_EQ(items[3].width, 10);
    EXPECT_EQ(items[1].centerX, 10);
    EXPECT_EQ(items[2].centerY, 40);
    EXPECT_EQ(items[2].height, 70);
}

// 450 is neither reduced to 90 nor refused, which matches what the box shows for such an item.
TEST_F(ApplyTest, AngleIsStoredAsTyped) {
    auto items = itemList({makeSelectedItem(kRectangle, 0, 0, 100, 100)});
    PropertyControls pc = shown(items);
    pc.angle = QStringLiteral("450");
    apply(items, pc);
    EXPECT_EQ(items[1].angle, 450);
}

// The colour is written to two places: the selected item, here a text, and the colour kept for
// shapes drawn later.
TEST_F(ApplyTest, ColourGoesToTheItemsAndToNewShapes) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
    PropertyControls pc = shown(items);
    pc.colorBox.select(0x0000FF);
    apply(items, pc);
    EXPECT_EQ(items[1].color, 0x0000FFu);
    EXPECT_EQ(shapeColor, 0x0000FFu);
}

// Size in tenths of a millimetre, the angle typed, the angle expected in the item afterwards and
// whether the refusal message appears.
struct PhotoAngleCase {
    const char* name;
    int w, h;
    const char* angle;
    int storedAngle;
    bool refused;
};

// WithParamInterface is needed because ApplyTest is already a Test; deriving from TestWithParam as
// well would bring in that base twice.
class PhotoAngleTest : public ApplyTest, public ::testing::WithParamInterface<PhotoAngleCase> {};

// A refusal leaves the stored angle alone and also puts the angle box back to 0, so the toolbar
// does not go on showing an angle the photo does not have.
TEST_P(PhotoAngleTest, PhotosAbove200mmCannotTurn) {
    const PhotoAngleCase c = GetParam();
    auto items = itemList({makeSelectedItem(kPhoto, 0, 0, c.w, c.h)});
    PropertyControls pc = shown(items);
    pc.angle = QLatin1String(c.angle);
    apply(items, pc);
    EXPECT_EQ(items[1].angle, c.storedAngle) << c.name;
    EXPECT_EQ(fb.shown(rotateRefusalText()), c.refused) << c.name;
    EXPECT_EQ(pc.angle, c.refused ? QStringLiteral("0") : QLatin1String(c.angle)) << c.name;
}

// The limit is 2000 tenths, and exactly 2000 may still turn. It is tested after the size has been
// written: 2001 shows as 200, is stored as 2000 and passes. Angle 0 is no turn, so a larger photo
// gives no message for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoAngleTest,
    ::testing::Values(PhotoAngleCase{"250 mm wide with 30", 2500, 1000, "30", 0, true},
                      PhotoAngleCase{"201 mm high with 1", 1000, 2010, "1", 0, true},
                      // 200.1 mm shows as 200 and is committed as 200.0 mm, which may turn.
                      PhotoAngleCase{"200.1 mm snaps and turns", 2001, 1000, "5", 5, false},
                      PhotoAngleCase{"exactly 200 mm turns", 2000, 2000, "30", 30, false},
                      PhotoAngleCase{"big photo with 0 is quiet", 2500, 1000, "0", 0, false}));

// The photo was 100 mm wide and could have turned, but the new width of 2500 is already in place
// when the angle is tested. The refusal concerns the angle alone; the width stays written.
TEST_F(ApplyTest, WidthTypedAbove200mmRefusesTheTurnOfThatCommit) {
    auto items = itemList({makeSelectedItem(kPhoto, 0, 0, 1000, 1000)});
    PropertyControls pc = shown(items);
    pc.width = QStringLiteral("250");
    pc.angle = QStringLiteral("30");
    apply(items, pc);
    EXPECT_EQ(items[1].width, 2500);
    EXPECT_EQ(items[1].angle, 0);
    EXPECT_TRUE(fb.shown(QStringLiteral("幅または高さが200mmを超える画像は回転できません。")));
}

// For each point box a chosen entry goes before the text: entry 10 is 24 points, 24 * 254 / 72 =
// 84.67, stored as 85. Index -1 means the text counts, so 13 points become 46. The direction
// decides about the leading @ of the face and about which code the tail button stands for.
TEST_F(ApplyTest, TextItemTakesSizeDirectionFaceAlignmentAndSpacing) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
    // This face is not in the list given below, so the controls start with fontIndex -1.
    items[1].fontName = QStringLiteral("ＭＳ Ｐゴシック");
    PropertyControls pc = shown(items, {QStringLiteral("IPAMincho"), QStringLiteral("IPAPGothic")});
    pc.fontSize = {QStringLiteral("13"), -1};    // typed: 45.86 -> 46
    pc.rowInterval = {QStringLiteral("x"), 10};  // entry "24" wins over the text: 85
    pc.direction = WritingDirection::Vertical;
    pc.fontIndex = 0;
    pc.alignment = AlignmentButton::Tail;
    apply(items, pc);
    EXPECT_EQ(items[1].fontSize, 46);
    EXPECT_EQ(items[1].linePitch, 85);
    EXPECT_EQ(items[1].fontName, QStringLiteral("@IPAMincho"));
    EXPECT_EQ(items[1].align, kAlignEndV);

    pc.direction = WritingDirection::Horizontal;
    // No face is chosen now, so the item keeps IPAMincho and loses just the @. The tail button is
    // still pressed and is translated again, this time into the horizontal code.
    pc.fontIndex = -1;
    pc.fontSize = {QString(), -1};  // empty: the size stays
    apply(items, pc);
    EXPECT_EQ(items[1].fontName, QStringLiteral("IPAMincho"));
    EXPECT_EQ(items[1].align, kAlignEndH);
    EXPECT_EQ(items[1].fontSize, 46);
}

// Sizes of 67 and 89 would be rounded if they were shown and committed. With all boxes empty there
// is nothing to read, so the uneven values survive.
TEST_F(ApplyTest, EmptyBoxesLeaveTheirFieldsAlone) {
    auto items = itemList({makeSelectedItem(kRectangle, 123, 45, 67, 89)});
    items[1].angle = 12;
    PropertyControls pc;
    pc.placeX = pc.placeY = pc.width = pc.height = pc.angle = QString();
    EXPECT_FALSE(apply(items, pc).changed);
    EXPECT_EQ(items[1].centerX, 123);
    EXPECT_EQ(items[1].angle, 12);
}

// Links the key filter with the commit: Enter is an accepted key, so it first deletes the selected
// text. The empty width box then means no change and not zero, while the typed height still goes
// in.
TEST_F(ApplyTest, EnterOverTheWholeTextCommitsAnEmptyBoxThatKeepsTheValue) {
    auto items = itemList({makeSelectedItem(kRectangle, 405, 5, 250, 150)});
    PropertyControls pc = shown(items);
    EditBoxText box{pc.width, 0, int(pc.width.size())};
    ASSERT_EQ(InputEdit(box, QChar(u'\r')), KeyVerdict::Deliver);
    pc.width = box.text;
    pc.height = QStringLiteral("20");
    apply(items, pc);
    EXPECT_EQ(items[1].width, 250);
    EXPECT_EQ(items[1].height, 200);
}

// A lone minus cannot be read as a number. With nothing selected the box is not evaluated, so
// neither a failure nor a message follows.
TEST_F(ApplyTest, NothingSelectedDoesNothing) {
    auto items = itemList({makeItem(kRectangle, 0, 0, 100, 100)});
    PropertyControls pc;
    pc.placeX = QStringLiteral("-");
    const ApplyResult r = apply(items, pc);
    EXPECT_FALSE(r.changed || r.failed);
    EXPECT_TRUE(fb.messages().isEmpty());
}

// One bad text for the corner or the width; the other boxes are empty and so play no part.
struct BadNumberCase {
    const char* name;
    const char* placeX;
    const char* width;
};

class BadNumberTest : public ApplyTest, public ::testing::WithParamInterface<BadNumberCase> {};

// However many items are selected, one failure message appears.
TEST_P(BadNumberTest, UnreadableNumberStopsWithTheFailureBox) {
    const BadNumberCase c = GetParam();
    auto items = itemList({makeSelectedItem(kRectangle, 100, 100, 100, 100),
                           makeSelectedItem(kRectangle, 0, 0, 50, 50)});
    const auto before = items;
    PropertyControls pc;
    pc.placeX = QLatin1String(c.placeX);
    pc.placeY = QString();
    pc.width = QLatin1String(c.width);
    pc.height = QString();
    pc.angle = QString();
    const ApplyResult r = apply(items, pc);
    EXPECT_TRUE(r.failed) << c.name;
    EXPECT_EQ(fb.messages(), QStringList{QStringLiteral("ボックスのプロパティ設定に失敗しました")});
    // The first item stopped the loop; the second was never reached.
    EXPECT_EQ(items[2], before[2]) << c.name;
}

// Overflow is caught at each stage. 99999999999 fails while being read; 999999999 can be read but
// not multiplied by ten. 214748364 gives 2147483640, which still fits, but adding half the width
// of 100 makes 2147483690, above the limit of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadNumberTest,
    ::testing::Values(BadNumberCase{"minus alone", "-", ""},
                      BadNumberCase{"beyond the int range", "99999999999", ""},
                      BadNumberCase{"millimetres times ten beyond the int range", "", "999999999"},
                      BadNumberCase{"corner beyond the int range", "214748364", ""}));

// Nothing is rolled back: the angle comes before the font size and is already stored when the
// minus sign fails. Both flags are then true, so a caller must handle changed even when failed is
// set. The second item is not reached.
TEST_F(ApplyTest, FailureKeepsWhatWasAlreadyWritten) {
    auto items =
        itemList({makeSelectedItem(kText, 0, 0, 300, 35), makeSelectedItem(kText, 0, 0, 300, 35)});
    PropertyControls pc;
    pc.placeX = pc.placeY = pc.width = pc.height = QString();
    pc.angle = QStringLiteral("15");
    pc.fontSize = {QStringLiteral("-"), -1};
    const ApplyResult r = apply(items, pc);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(items[1].angle, 15);
    EXPECT_EQ(items[2].angle, 0);
}

// The text says 24 while the index still points to "8". As an entry goes before the text, the
// index has to be brought up to the typed value before the commit, or the item would become 8
// points. The first argument is a pointer to member that names the box.
TEST_F(ApplyTest, EnterInASizeBoxShowsTheEntryAndCommits) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
    PropertyControls pc = shown(items);
    pc.fontSize = {QStringLiteral("24"), 0};  // typed after choosing "8"
    pointBoxEnter(&PropertyControls::fontSize, items, kRight, pc, shapeColor, fb);
    EXPECT_EQ(items[1].fontSize, 85);
    EXPECT_EQ(pc.fontSize.index, 10);
    EXPECT_TRUE(pc.closeUpEnabled);
}

// The same call does nothing or commits depending on closeUpEnabled alone. While Enter is being
// handled the flag is off, which keeps a closing list from committing on its own.
TEST_F(ApplyTest, CloseUpIsIdleWhileEnterIsHandled) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
    PropertyControls pc = shown(items);
    pc.fontSize = {QStringLiteral("24"), 10};
    pc.closeUpEnabled = false;
    EXPECT_FALSE(pointBoxCloseUp(items, kRight, pc, shapeColor, fb).changed);
    EXPECT_EQ(items[1].fontSize, 35);
    pc.closeUpEnabled = true;
    EXPECT_TRUE(pointBoxCloseUp(items, kRight, pc, shapeColor, fb).changed);
    EXPECT_EQ(items[1].fontSize, 85);
}

// Both ends of the int range are accepted and 2147483648, one above, is refused. Blanks are not
// trimmed, and full-width digits do not count as digits although Unicode classes them so.
TEST(ParseIntegerTest, OnlySignAndDigitsWithinTheIntRange) {
    EXPECT_EQ(parseIntegerText(QStringLiteral("0")), 0);
    EXPECT_EQ(parseIntegerText(QStringLiteral("-12")), -12);
    EXPECT_EQ(parseIntegerText(QStringLiteral("2147483647")), INT_MAX);
    EXPECT_EQ(parseIntegerText(QStringLiteral("-2147483648")), INT_MIN);
    for (const char* bad : {"", "-", "+", "2147483648", "1 ", " 1", "1.5", "１２", "--1"})
        EXPECT_FALSE(parseIntegerText(QString::fromUtf8(bad)).has_value()) << bad;
}

// The text with its selection before the key, the verdict, and the text the filter leaves behind.
// That text lacks the new character, because inserting it is up to the box after Deliver.
struct KeyCase {
    const char* name;
    bool allowMinus;  // InputEdit2
    const char* text;
    int selStart, selLength;
    char16_t key;
    KeyVerdict verdict;
    const char* after;
};

class KeyFilterTest : public ::testing::TestWithParam<KeyCase> {};

// A key that is not allowed is dropped before the selection is touched. For the others the
// selection goes first, and then the verdict is reached on what remains.
TEST_P(KeyFilterTest, AcceptedKeysDeleteTheSelectionFirst) {
    const KeyCase c = GetParam();
    EditBoxText box{QString::fromUtf8(c.text), c.selStart, c.selLength};
    const KeyVerdict v =
        c.allowMinus ? InputEdit2(box, QChar(c.key)) : InputEdit(box, QChar(c.key));
    EXPECT_EQ(v, c.verdict) << c.name;
    EXPECT_EQ(box.text, QString::fromUtf8(c.after)) << c.name;
}

// A minus is delivered only if the box is empty once the selection is gone. With "56" and the 6
// selected, "5" remains: the minus is dropped but the 6 is already deleted. Backspace over a
// selection ends with Done, since delivering it too would delete one more character, the "1" of
// "123".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFilterTest,
    ::testing::Values(
        KeyCase{"digit", false, "12", 2, 0, u'5', KeyVerdict::Deliver, "12"},
        KeyCase{"digit over a selection", false, "123", 0, 3, u'5', KeyVerdict::Deliver, ""},
        KeyCase{"Enter empties a selected box", false, "12", 0, 2, u'\r', KeyVerdict::Deliver, ""},
        KeyCase{"letter dropped, selection kept", false, "12", 0, 2, u'a', KeyVerdict::Drop, "12"},
        KeyCase{"full-width digit dropped", false, "", 0, 0, u'５', KeyVerdict::Drop, ""},
        KeyCase{"minus refused by InputEdit", false, "", 0, 0, u'-', KeyVerdict::Drop, ""},
        KeyCase{"minus into an empty box", true, "", 0, 0, u'-', KeyVerdict::Deliver, ""},
        KeyCase{"minus after digits", true, "5", 1, 0, u'-', KeyVerdict::Drop, "5"},
        KeyCase{"minus over the whole text", true, "5", 0, 1, u'-', KeyVerdict::Deliver, ""},
        KeyCase{"minus over part of the text", true, "56", 1, 1, u'-', KeyVerdict::Drop, "5"},
        KeyCase{"Backspace deletes only the selection", false, "123", 1, 2, u'\b', KeyVerdict::Done,
                "1"},
        KeyCase{"Backspace without a selection", false, "123", 3, 0, u'\b', KeyVerdict::Deliver,
                "123"},
        KeyCase{"space dropped", true, "", 0, 0, u' ', KeyVerdict::Drop, ""}));

// Entry 0 holds the custom colour, so the 21 entries run from 0 to 20. Values have blue in the
// highest of the three bytes and red in the lowest, which makes 0x0000FF red. A colour not in the
// list is stored in customColor and selects entry 0; after clear there is no colour at all, which
// differs from black.
TEST(ColorBoxTest, KnownColoursSelectTheirEntryOthersTheCustomOne) {
    ColorBoxState box;
    EXPECT_EQ(box.count(), 21);
    box.select(0x0000FF);  // red
    EXPECT_EQ(box.nameAt(box.index), QStringLiteral("赤"));
    EXPECT_EQ(box.selected(), 0x0000FFu);
    box.select(0xA4A0A0);  // last extended colour
    EXPECT_EQ(box.index, 20);
    box.select(0x00123456);
    EXPECT_EQ(box.index, 0);
    EXPECT_EQ(box.customColor, 0x00123456u);
    EXPECT_EQ(box.nameAt(0), customColorName());
    box.clear();
    EXPECT_FALSE(box.selected().has_value());
    for (int i = 0; i < box.count(); ++i) EXPECT_FALSE(box.nameAt(i).isEmpty());
}

// Masking releases the direction and alignment buttons without going through
// ShowSelectionProperties, whose rule for an empty selection is to leave everything as it was.
TEST(ShowSelectionTest, EmptiedSelectionReleasesOnlyTheTextButtons) {
    auto items = itemList({makeSelectedItem(kText, 0, 0, 300, 35)});
    items[1].align = kAlignCentre;
    PropertyControls pc;
    ShowSelectionProperties(items, kRight, pc);
    // These two checks make sure there is something to release; otherwise the expectations below
    // could hold without maskTextButtons doing anything.
    ASSERT_TRUE(pc.textButtonsEnabled);
    ASSERT_EQ(pc.direction, WritingDirection::Horizontal);
    // A copy taken before the masking, to compare the untouched controls with.
    const PropertyControls shown = pc;
    maskTextButtons(pc);
    EXPECT_FALSE(pc.textButtonsEnabled);
    EXPECT_EQ(pc.direction, WritingDirection::None);
    EXPECT_EQ(pc.alignment, AlignmentButton::None);
    // The boxes and the font controls keep what they showed.
    EXPECT_TRUE(pc.textControlsEnabled);
    EXPECT_EQ(pc.fontSize.text, shown.fontSize.text);
    EXPECT_EQ(pc.placeX, shown.placeX);
    EXPECT_EQ(pc.colorBox.index, shown.colorBox.index);
}

}  // namespace
}  // namespace tav::test
