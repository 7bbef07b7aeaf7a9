// Item list operations: creation defaults and occupancy steps, shapes from drags and clicks,
// copy and paste, deletion with cache renumbering, stacking orders, limits, zoom.
#include <QFontMetrics>

#include "support/fixtures.h"

namespace tav::test {
namespace {

// The tests work directly on the model's item list, where slot 0 is no normal item and High()
// gives the last index.
class ItemListTest : public ModelTest {
  protected:
    std::vector<int> order() const {  // ids kept in photoNo for the stacking tests
        std::vector<int> out;
        for (int i = 1; i <= f->list().High(); ++i) out.push_back(f->list().items[i].photoNo);
        return out;
    }
    // Appends straight to the list and bypasses the add methods, so no defaults, selection or undo
    // state come into play. The number in photoNo equals the slot only if the list held nothing
    // but slot 0 before.
    void addNumbered(int n) {
        for (int i = 1; i <= n; ++i) {
            TItemStatus it = makeItem(kRectangle, i, i, 10, 10);
            it.photoNo = i;
            f->list().items.push_back(it);
        }
    }
    // Takes slot numbers, not the tags in photoNo, and leaves anySelected as it was.
    void select(std::initializer_list<int> which) {
        for (int s : which) f->list().items[s].selected = true;
    }
};

// Each new text moves down until its point is free: the second by 60 units, the third, which finds
// two places taken, by 120.
TEST_F(ItemListTest, TextAtSamePointStepsDownBySixMillimetres) {
    f->book().currentPage = 3;
    f->book().pageSide = 2;
    // amp() is pixels per model unit, so dividing by it turns screen positions into units. At the
    // starting zoom of 10/46, x = 100 becomes 460.
    const double a = f->view().amp();
    f->addText(100, 50, QStringLiteral("テスト\r\n二行目"));
    f->addText(100, 50, QStringLiteral("テスト"));
    f->addText(100, 50, QStringLiteral("テスト"));
    ASSERT_EQ(f->list().High(), 3);
    const TItemStatus& t = f->list().items[1];
    EXPECT_EQ(t.kind, kText);
    EXPECT_EQ(t.text, QStringLiteral("テスト"));  // cut at the first line break
    EXPECT_EQ(t.fontName, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(t.fontSize, 35);
    EXPECT_EQ(t.height, 35);
    EXPECT_EQ(t.linePitch, 53);
    EXPECT_EQ(t.lineCount, 1);
    EXPECT_EQ(t.lineColor, kColorBlue);
    // The width is measured in pixels with the canvas font and then converted, so it has to use
    // the text after the cut at the line break.
    EXPECT_EQ(t.width, Round(QFontMetrics(f->view().canvasFont).horizontalAdvance(t.text) / a));
    EXPECT_EQ(t.centerX, Round(100 / a));
    EXPECT_EQ(f->list().items[2].centerY, t.centerY + 60);
    EXPECT_EQ(f->list().items[3].centerY, t.centerY + 120);
    // Adding an item moves the selection to it, so the earlier ones lose theirs.
    EXPECT_TRUE(f->list().items[3].selected);
    EXPECT_FALSE(f->list().items[1].selected);
    EXPECT_EQ(f->editor().undoKind, 1);
    EXPECT_TRUE(f->document().modified);
}

// The point (0, 0) counts as no point given. Page 0 has its own position; on the other page
// tested, side 1 and side 2 mirror each other at 675 units and side 0 is centred.
TEST_F(ItemListTest, TextWithoutPointIsPlacedByPageSide) {
    struct Case {
        int page, side, x;
        const char* text;
    };
    const Case cases[] = {{0, 0, 180, ""}, {4, 1, -675, " "}, {4, 2, 675, "a"}, {4, 0, 0, "b"}};
    for (const Case& c : cases) {
        // Clears earlier items; otherwise the step for occupied points could move the text away
        // from 500.
        f->list().items.resize(1);
        f->book().currentPage = c.page;
        f->book().pageSide = c.side;
        f->addText(0, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(f->list().items[1].centerX, c.x) << c.page << "/" << c.side;
        EXPECT_EQ(f->list().items[1].centerY, 500);
        // Empty text and text of blanks are both replaced by the default wording.
        if (QByteArray(c.text).trimmed().isEmpty()) {
            EXPECT_EQ(f->list().items[1].text, QStringLiteral("新しい文字"));
        }
    }
}

TEST_F(ItemListTest, ShapesFromDragsAndClicks) {
    const double a = f->view().amp();
    f->addRect(0, 0, 0, 0, true);  // first click after start: 0 x 0
    EXPECT_EQ(f->list().items[1].width, 0);
    EXPECT_EQ(f->list().items[1].height, 0);
    EXPECT_EQ(f->list().items[1].text, QStringLiteral("図形2"));

    // Drawn upwards, so the height comes from the distance and not from the sign. At 10/46 pixels
    // per unit the result is 9 x 184 units, centred on (143, 230).
    f->addRect(30, 70, 31, 30, false);  // 1 px wide, 40 px high: 2 px wide ellipse
    EXPECT_EQ(f->list().items[2].kind, kEllipse);
    EXPECT_EQ(f->list().items[2].width, Round(2 / a));
    EXPECT_EQ(f->list().items[2].height, Round(40 / a));
    EXPECT_EQ(f->list().items[2].centerX, Round(31 / a));
    EXPECT_EQ(f->list().items[2].centerY, Round(50 / a));

    // A drag of 100 x 50 pixels, or 460 x 230 units at this zoom.
    f->addRect(-10, -10, 90, 40, true);
    f->addRect(5, 5, 5, 5, true);  // a click takes the last drawn size
    EXPECT_EQ(f->list().items[4].width, f->list().items[3].width);
    EXPECT_EQ(f->list().items[4].height, f->list().items[3].height);
    // Slot 0 remembers the last drawn size in pixels, here 100, and that is where a plain click
    // gets its size. Clearing the list must therefore keep this slot.
    EXPECT_EQ(f->list().items[0].width, Round(a * f->list().items[3].width));
}

// setCopyItems marks the selected items and copyItems adds a copy of each marked one, shifted by
// 50 units both ways. The marks are used up by this, so a second paste finds none.
TEST_F(ItemListTest, PasteTwiceAfterOneCopyAddsOnce) {
    f->list().items.push_back(makeItem(kText, 10, 20, 100, 35));
    f->list().items.push_back(makeItem(kPhoto, 0, 0, 100, 100));
    f->allSelect();
    f->setCopyItems();
    f->copyItems();
    ASSERT_EQ(f->list().High(), 3);  // photos are never copied
    EXPECT_EQ(f->list().items[3].centerX, 60);
    EXPECT_EQ(f->list().items[3].centerY, 70);
    EXPECT_FALSE(f->list().items[3].selected);
    EXPECT_FALSE(f->list().items[3].copyMark);
    f->copyItems();
    EXPECT_EQ(f->list().High(), 3);
}

// Picture n is n pixels wide and thumbnail n is n pixels high, so a size tells which picture sits
// in a slot. After slot 3 goes, picture 4 is in slot 3 and thumbnail 5 in slot 4.
TEST_F(ItemListTest, DeletingPhotoRenumbersSlotsAndMovesPictures) {
    for (int n = 1; n <= 5; ++n) {
        TItemStatus p = makeItem(kPhoto, n * 10, 0, 100, 100);
        p.imageNo = n;
        f->list().items.push_back(p);
        f->pages().cache.addImage(solidImage(n, 1, 0xFF000000u + n));
        f->pages().cache.THaddImage(solidImage(1, n, 0xFF000000u + n));
    }
    f->list().items[3].selected = true;
    f->deleteItem();
    ASSERT_EQ(f->list().High(), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(f->list().items[i].imageNo, i);
    EXPECT_EQ(f->pages().cache.imageCount(), 4);
    EXPECT_EQ(f->pages().cache.picture(3).width(), 4);
    EXPECT_EQ(f->pages().cache.thumbnail(4).height(), 5);
    EXPECT_FALSE(f->list().anySelected);
    EXPECT_EQ(f->editor().undoKind, 2);
    // The busy cursor has to be switched off as often as on, or it would stay after the deletion.
    EXPECT_EQ(fb.count("hourglassOn"), fb.count("hourglassOff"));
}

TEST_F(ItemListTest, DeletingAPhotoThatNamesNoSlotLeavesTheOthersAlone) {
    // A photo record read with imageNo 0 or below holds no cache slot of its own.
    for (int n : {1, 0, 2, -3}) {
        TItemStatus p = makeItem(kPhoto, n * 10, 0, 100, 100);
        p.imageNo = n;
        f->list().items.push_back(p);
    }
    // Two pictures for four photo records. The two records deleted below are those with imageNo 0
    // and -3, so neither a picture nor a remaining number may change.
    f->pages().cache.addImage(solidImage(1, 1, 0xFF000001u));
    f->pages().cache.addImage(solidImage(2, 1, 0xFF000002u));
    f->list().items[2].selected = true;
    f->list().items[4].selected = true;
    f->deleteItem();
    ASSERT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->list().items[1].imageNo, 1);
    EXPECT_EQ(f->list().items[2].imageNo, 2);
    EXPECT_EQ(f->pages().cache.imageCount(), 2);
    EXPECT_EQ(f->pages().cache.picture(2).width(), 2);
}

TEST_F(ItemListTest, StackingOrders) {
    addNumbered(3);
    select({1, 3});
    // Selected items move to the end of the list and keep their order among themselves: 1 and 3
    // pass 2.
    f->LFItem();
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));

    // Reduces the list to slot 0, so that tags and slots match again for the next case.
    f->list().items.resize(1);
    addNumbered(3);
    select({2, 3});
    f->LBItem();
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 1}));

    f->list().items.resize(1);
    addNumbered(5);
    select({1, 3, 5});
    f->LBItem();  // the leading selected run stays; the others follow it in order
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 5, 2, 4}));

    f->list().items.resize(1);
    addNumbered(3);
    f->allSelect();
    f->LBItem();
    // With everything selected there is nothing to pass, so the order stands.
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
}

// The "@" before the font name marks vertical text. Box sides are swapped only when that mark
// changes; otherwise a repeated call would turn the box back.
TEST_F(ItemListTest, WritingDirectionSwapsBox) {
    TItemStatus t = makeItem(kText, 0, 0, 300, 35);
    t.selected = true;
    f->list().items.push_back(t);
    f->editor().toolbar.verticalDown = true;
    f->FontTateYoko();
    EXPECT_EQ(f->list().items[1].fontName, QStringLiteral("@ＭＳ Ｐゴシック"));
    EXPECT_EQ(f->list().items[1].width, 35);
    f->FontTateYoko();  // already vertical: unchanged
    EXPECT_EQ(f->list().items[1].width, 35);
    f->editor().toolbar.verticalDown = false;
    f->editor().toolbar.horizontalDown = true;
    f->FontTateYoko();
    EXPECT_EQ(f->list().items[1].fontName, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(f->list().items[1].width, 300);
}

TEST_F(ItemListTest, SelectMaxRectRoundsHalvesToEven) {
    // With nothing selected the result is an inverted box, its minimum above its maximum. That is
    // the start value of the search, so callers have to check for a selection first.
    EXPECT_EQ(f->SelectMaxRect(), (UnitRect{2147483647, 2147483647, -2147483647, -2147483647}));
    f->list().items.push_back(makeItem(kRectangle, 0, 0, 3, 3));
    f->list().items[1].selected = true;
    // Half of 3 is 1.5, and both -1.5 and 1.5 round to the even neighbour, -2 and 2.
    EXPECT_EQ(f->SelectMaxRect(), (UnitRect{-2, -2, 2, 2}));
    f->list().items.push_back(makeItem(kRectangle, 100, 50, 20, 10));
    f->list().items.push_back(makeItem(kRectangle, 500, 500, 20, 10));  // not selected
    f->list().items[2].selected = true;
    // The second item spans 90 to 110 and 45 to 55, so it extends the right and bottom edges,
    // while the first still sets the left and top.
    EXPECT_EQ(f->SelectMaxRect(), (UnitRect{-2, -2, 110, 55}));
}

// There are two limits: the given number on the current half, and twice that number on the whole
// page.
TEST_F(ItemListTest, LimitsCountPerHalf) {
    f->book().currentPage = 5;
    f->book().pageSide = 2;
    for (int i = 0; i < 8; ++i) f->list().items.push_back(makeItem(kPhoto, -100, 0, 10, 10));
    EXPECT_FALSE(f->CountPageImg(8));  // the left half does not count for the right
    for (int i = 0; i < 7; ++i) f->list().items.push_back(makeItem(kPhoto, 0, 0, 10, 10));
    EXPECT_FALSE(f->CountPageImg(8));
    // This item reaches both limits at once. The next block puts sixteen photos on the left, so
    // there the total alone can decide.
    f->list().items.push_back(makeItem(kPhoto, 100, 0, 10, 10));
    EXPECT_TRUE(f->CountPageImg(8));  // 8 on the right half, and 16 in total

    f->list().items.resize(1);
    for (int i = 0; i < 16; ++i) f->list().items.push_back(makeItem(kPhoto, -100, 0, 10, 10));
    EXPECT_TRUE(f->CountPageImg(8));  // sixteen in total, whatever the side

    f->list().items.resize(1);
    f->book().currentPage = 0;
    for (int i = 0; i < 19; ++i)
        f->list().items.push_back(makeItem(i % 2 ? kText : kEllipse, -5, 0, 1, 1));
    // A broken item takes a slot but is not counted: the list now has 20 items, of which 19 count.
    f->list().items.push_back(makeItem(kBroken, 0, 0, 1, 1));
    EXPECT_FALSE(f->CountPageITEM(20));
    f->list().items.push_back(makeItem(kRectangle, 0, 0, 1, 1));
    EXPECT_TRUE(f->CountPageITEM(20));
}

// The loops run past both ends on purpose: extra steps must leave the level at 8 or 1. From 8 down
// to 1 takes seven steps, so two of the nine have no effect.
TEST_F(ItemListTest, ZoomStopsAtEndsAndGreysButtons) {
    EXPECT_DOUBLE_EQ(f->view().amp(), 10.0 / 46);
    for (int i = 0; i < 5; ++i) f->ampL();
    EXPECT_EQ(f->view().zoomLevel, 8);
    EXPECT_FALSE(f->editor().toolbar.zoomInEnabled);
    EXPECT_TRUE(f->editor().toolbar.zoomOutEnabled);
    EXPECT_DOUBLE_EQ(f->view().amp(), 10.0 / 26);
    for (int i = 0; i < 9; ++i) f->ampS();
    EXPECT_EQ(f->view().zoomLevel, 1);
    EXPECT_FALSE(f->editor().toolbar.zoomOutEnabled);
    EXPECT_TRUE(f->editor().toolbar.zoomInEnabled);
    EXPECT_DOUBLE_EQ(f->view().amp(), 10.0 / 150);
}

TEST_F(ItemListTest, SelectionHelpers) {
    addNumbered(3);
    f->allSelect();
    EXPECT_TRUE(f->list().anySelected);
    // Brings the toolbar up to date while items are selected, so the check after notSelect sees a
    // change made by that call.
    f->editor().toolshow();
    f->notSelect();
    EXPECT_FALSE(f->list().anySelected);
    EXPECT_FALSE(f->editor().toolbar.selectionToolsEnabled);
    EXPECT_TRUE(f->list().lastClickHitUnselected);
    // Setting the flag directly does not update anySelected; setItemSelect works it out again from
    // the items.
    f->list().items[2].selected = true;
    f->setItemSelect();
    EXPECT_TRUE(f->list().anySelected);
}

}  // namespace
}  // namespace tav::test
