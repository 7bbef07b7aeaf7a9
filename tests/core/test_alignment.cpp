// Alignment commands: reference items and their ties, halving toward zero, the centre as the
// mean of two items' centres, distribution with halves to even, negative gaps and the
// containment restart, and the menu captions.
#include "edit/alignment.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

TItemStatus selected(int cx, int cy, int w, int h) {
    return makeSelectedItem(kRectangle, cx, cy, w, h);
}

// Three selected items and one unselected item that no command may move.
std::vector<TItemStatus> threeItems() {
    return itemList({selected(100, 200, 100, 60), selected(400, -100, 51, 30),
                     selected(250, 50, 200, 101), makeItem(kEllipse, 0, 0, 10, 10)});
}

struct CommandCase {
    const char* name;
    AlignCommand command;
    std::array<QPoint, 3> centres;
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, MovesTheSelectedItemsOnly) {
    const CommandCase c = GetParam();
    auto items = threeItems();
    EXPECT_TRUE(RunAlignCommand(items, c.command)) << c.name;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QPoint(items[i + 1].centerX, items[i + 1].centerY), c.centres[i])
            << c.name << " item " << i + 1;
    EXPECT_EQ(items[4], threeItems()[4]);
    EXPECT_EQ(items[0], TItemStatus());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTest,
    ::testing::Values(
        // Reference: smallest left edge (item 1, 50); 100 - (100 - 200) / 2 = 150.
        CommandCase{"left", AlignCommand::Left, {{{100, 200}, {76, -100}, {150, 50}}}},
        // Reference: greatest right edge (item 2, 425); (51 - 200) / 2 = -74 toward zero.
        CommandCase{"right", AlignCommand::Right, {{{376, 200}, {400, -100}, {326, 50}}}},
        CommandCase{"top", AlignCommand::Top, {{{100, -85}, {400, -100}, {250, -65}}}},
        CommandCase{"bottom", AlignCommand::Bottom, {{{100, 200}, {400, 215}, {250, 180}}}},
        // Mean of the centres of the leftmost and the rightmost item.
        CommandCase{"centre horizontally",
                    AlignCommand::CentreHorizontal,
                    {{{250, 200}, {250, -100}, {250, 50}}}},
        CommandCase{
            "centre vertically", AlignCommand::CentreVertical, {{{100, 50}, {400, 50}, {250, 50}}}},
        // Gap (375.5 - 351) / 2 = 12.25; Round(50 + 12.25 + 100) + 100.
        CommandCase{"distribute horizontally",
                    AlignCommand::DistributeHorizontal,
                    {{{100, 200}, {400, -100}, {262, 50}}}},
        // Sorted 2, 3, 1; gap 77; Round(15 + 77 + 50.5) = 142 (half to even) - 100.
        CommandCase{"distribute vertically",
                    AlignCommand::DistributeVertical,
                    {{{100, 200}, {400, -100}, {250, 42}}}}));

TEST(AlignmentTest, NothingOrOneSelectedMovesNothing) {
    for (const PopupMenuEntry& e : alignmentMenuEntries()) {
        auto none = itemList({makeItem(kRectangle, 5, 5, 10, 10), makeItem(kText, 50, 7, 31, 35)});
        const auto noneBefore = none;
        EXPECT_FALSE(RunAlignCommand(none, e.command)) << e.name;
        EXPECT_EQ(none, noneBefore) << e.name;
        auto one = itemList({selected(5, 5, 11, 13), makeItem(kText, 50, 7, 31, 35)});
        const auto oneBefore = one;
        EXPECT_FALSE(RunAlignCommand(one, e.command)) << e.name;
        EXPECT_EQ(one, oneBefore) << e.name;
    }
}

TEST(AlignmentTest, EqualLeftEdgesTakeTheEarlierItemAsReference) {
    // Both left edges are 50; the earlier item is the reference, the odd width difference
    // (59 / 2 = 29) is halved toward zero.
    auto items = itemList({selected(100, 0, 100, 10), selected(70, 0, 41, 10)});
    alignEdge(items, AlignCommand::Left);
    EXPECT_EQ(items[1].centerX, 100);
    EXPECT_EQ(items[2].centerX, 71);
    auto swapped = itemList({selected(70, 0, 41, 10), selected(100, 0, 100, 10)});
    alignEdge(swapped, AlignCommand::Left);
    EXPECT_EQ(swapped[1].centerX, 70);
    EXPECT_EQ(swapped[2].centerX, 99);  // 70 - (41 - 100) / 2 = 70 + 29
}

TEST(AlignmentTest, CentreIsTheMeanOfTwoCentresTowardZero) {
    // A small item far left and a wide one far right: (-500 + 399) / 2 = -50 toward zero,
    // not the middle of their extent (75).
    auto items = itemList({selected(-500, 0, 100, 10), selected(399, 0, 600, 10)});
    alignCentre(items, true);
    EXPECT_EQ(items[1].centerX, -50);
    EXPECT_EQ(items[2].centerX, -50);
}

TEST(DistributeTest, TwoItemsStayWhereTheyAre) {
    auto items = itemList({selected(0, 0, 100, 10), selected(900, 0, 100, 10)});
    EXPECT_FALSE(DistributeItems(items, true));
    EXPECT_EQ(items[2].centerX, 900);
}

TEST(DistributeTest, HalfGapsRoundToEven) {
    // Span 111, sizes 31, gap 40: Round(5 + 40 + 5.5) = Round(50.5) = 50.
    auto items =
        itemList({selected(0, 0, 10, 10), selected(30, 0, 11, 10), selected(101, 0, 10, 10)});
    DistributeItems(items, true);
    EXPECT_EQ(items[2].centerX, 50);
}

TEST(DistributeTest, OrderFollowsTheLeadingEdgeNotTheList) {
    auto items = itemList({selected(1000, 0, 100, 10), selected(0, 0, 100, 10),
                           selected(100, 0, 100, 10), selected(200, 0, 100, 10)});
    DistributeItems(items, true);
    // Sorted 2, 3, 4, 1: span 1100, sizes 400, gap 233.33, each step from the moved one.
    EXPECT_EQ(items[2].centerX, 0);
    EXPECT_EQ(items[3].centerX, 333);
    EXPECT_EQ(items[4].centerX, 666);
    EXPECT_EQ(items[1].centerX, 1000);
}

TEST(DistributeTest, NegativeGapOverlapsTheInnerItemsEvenly) {
    // Span 600, sizes 1200: gap -300; the middle item goes to Round(200 - 300 + 200) = 100.
    auto items =
        itemList({selected(0, 0, 400, 10), selected(150, 0, 400, 10), selected(200, 0, 400, 10)});
    EXPECT_TRUE(DistributeItems(items, true));
    EXPECT_EQ(items[2].centerX, 100);
}

TEST(DistributeTest, CoveringItemIsDeselectedAndTheRestDistributed) {
    auto items = itemList({selected(0, 0, 100, 10), selected(300, 0, 100, 10),
                           selected(300, 0, 300, 10),  // covers the item before it
                           selected(1000, 0, 100, 10)});
    EXPECT_TRUE(DistributeItems(items, true));
    EXPECT_FALSE(items[3].selected);
    EXPECT_EQ(items[3].centerX, 300);
    // Left: 0, 300, 1000; span 1100, sizes 300, gap 400.
    EXPECT_EQ(items[2].centerX, 500);
    EXPECT_TRUE(items[1].selected && items[2].selected && items[4].selected);
}

TEST(DistributeTest, CoverOfTwoItemsOnlyDeselects) {
    auto items = itemList({selected(0, 0, 1000, 10), selected(100, 0, 100, 10)});
    EXPECT_TRUE(DistributeItems(items, true));
    EXPECT_FALSE(items[1].selected);
    EXPECT_EQ(items[1].centerX, 0);
    EXPECT_EQ(items[2].centerX, 100);
}

TEST(AlignmentMenuTest, CaptionsAndNamesInMenuOrder) {
    const QStringList expected = {
        QStringLiteral("N1 左揃え(&L)"),       QStringLiteral("N2 左右中央揃え(&C)"),
        QStringLiteral("N3 右揃え(&R)"),       QStringLiteral("N4 -"),
        QStringLiteral("N5 上揃え(&T)"),       QStringLiteral("N6 上下中央揃え(&M)"),
        QStringLiteral("N7 下揃え(&B)"),       QStringLiteral("N8 -"),
        QStringLiteral("N9 左右均等揃え(&H)"), QStringLiteral("N10 上下均等揃え（&V）")};
    QStringList got;
    for (const PopupMenuEntry& e : alignmentMenuEntries())
        got << QLatin1String(e.name) + QLatin1Char(' ') + QString::fromUtf16(e.caption);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(alignmentMenuEntries()[3].command, AlignCommand::Separator);
    EXPECT_EQ(alignmentMenuEntries()[9].command, AlignCommand::DistributeVertical);
}

}  // namespace
}  // namespace tav::test
