// One-level undo through snapshots in the work folder's "undo" folder.
#include <QFileInfo>

#include "support/fixtures.h"

namespace tav::test {
namespace {

class UndoTest : public ModelTest {
  protected:
    // The slot number doubles as the item's imageNo, which counts pictures from 1, so calls on an
    // empty cache must run 1, 2, ... to match the order in which pictures are appended. The width
    // w identifies a picture afterwards, and its thumbnail is half as wide: w = 40 gives a
    // thumbnail of 20.
    void addPhoto(int slot, int w) {
        TItemStatus p = makeItem(kPhoto, slot * 100, 0, 300, 200);
        p.imageNo = slot;
        f->list().items.push_back(p);
        f->pages().cache.addImage(solidImage(w, 5, 0xFF112233));
        f->pages().cache.THaddImage(solidImage(w / 2, 3, 0xFF445566));
    }
};

TEST_F(UndoTest, UndoRemovesAddedTextOnce) {
    f->book().currentPage = 2;
    f->book().setTavType();
    f->list().items.push_back(makeItem(kRectangle, 1, 2, 3, 4));
    f->addText(40, 40, QStringLiteral("文字"));
    // High() is the last index, not the size: slot 0 is scratch, the rectangle is 1 and the new
    // text 2.
    ASSERT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->editor().undoKind, 1);
    f->undo(f->editor().undoKind);
    EXPECT_EQ(f->editor().undoKind, 0);
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].kind, kRectangle);
    f->setToolMode(kToolRotate);
    f->undo(f->editor().undoKind);  // nothing left to restore: only back to the select tool
    EXPECT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->editor().toolMode(), kToolSelect);
}

TEST_F(UndoTest, UndoEndsWithNothingSelected) {
    // Undo goes back to the selection tool the way its button does, which deselects.
    f->list().items.push_back(makeItem(kEllipse, 0, 0, 50, 50));
    f->addText(40, 40, QStringLiteral("文字"));
    f->undo(f->editor().undoKind);  // the reload appended the items as new, selected records
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_FALSE(f->list().anySelected);
    // Selecting everything and refreshing the toolbar first gives the second undo something to
    // clear, so the checks below cannot pass merely because nothing was selected.
    f->allSelect();
    f->editor().toolshow();
    f->undo(f->editor().undoKind);  // nothing to restore
    EXPECT_FALSE(f->list().items[1].selected);
    EXPECT_FALSE(f->list().anySelected);
    EXPECT_FALSE(f->editor().toolbar.selectionToolsEnabled);
}

TEST_F(UndoTest, UndoBringsBackDeletedPhotoAndPicture) {
    f->book().currentPage = 4;
    f->book().setTavType();
    addPhoto(1, 20);
    addPhoto(2, 40);
    f->list().items[1].selected = true;
    f->deleteItem();
    ASSERT_EQ(f->list().High(), 1);
    ASSERT_EQ(f->pages().cache.imageCount(), 1);
    // Deleting photo 1 closes the gap in the cache, so the 40-wide picture of photo 2 is now
    // number 1. Undo therefore has to bring back the numbering as well as the picture.
    EXPECT_EQ(f->pages().cache.picture(1).width(), 40);
    f->undo(f->editor().undoKind);
    ASSERT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->list().items[1].imageNo, 1);
    EXPECT_EQ(f->list().items[2].imageNo, 2);
    ASSERT_EQ(f->pages().cache.imageCount(), 2);
    EXPECT_EQ(f->pages().cache.picture(1).width(), 20);
    // Photo 2 was added with w = 40, so 20 is its thumbnail; the thumbnail of photo 1 would be 10
    // wide.
    EXPECT_EQ(f->pages().cache.thumbnail(2).width(), 20);
    EXPECT_EQ(f->pages().cache.picture(1).pixel(0, 0), 0xFF112233u);
}

TEST_F(UndoTest, DocumentSaveDropsTheSnapshot) {
    f->list().items.push_back(makeItem(kEllipse, 0, 0, 50, 50));
    f->mement(kUndoItems);
    // The snapshot taken just before still holds centerX 0, so a 300 after the undo proves that
    // nothing was restored from it.
    f->list().items[1].centerX = 300;  // a move
    f->deleteUndoFolder();             // what a document save does first
    EXPECT_EQ(f->editor().undoKind, 0);
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("undo"))));
    f->undo(f->editor().undoKind);
    EXPECT_EQ(f->list().items[1].centerX, 300);
}

TEST_F(UndoTest, UndoAfterPageChangeKeepsLoadedPage) {
    f->book().currentPage = 1;
    f->list().items.push_back(makeItem(kText, 10, 10, 100, 35));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    f->book().currentPage = 3;
    f->list().items.resize(1);
    // addText arms the undo while page 3 is current, and the undo below runs only after page 1 has
    // been loaded again.
    f->addText(0, 0, QStringLiteral("三ページ"));
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    f->book().currentPage = 1;
    f->book().setTavType();
    ASSERT_TRUE(f->PbfLoad(kPageFolder));
    ASSERT_EQ(f->list().High(), 1);
    f->undo(f->editor().undoKind);
    ASSERT_EQ(f->list().High(), 1);
    // Both pages were saved with one item, so the count alone cannot tell them apart. "abc" is the
    // text makeItem gave the item on page 1.
    EXPECT_EQ(f->list().items[1].text, QStringLiteral("abc"));
    EXPECT_EQ(f->book().currentPage, 1);
}

TEST_F(UndoTest, MissingSnapshotLeavesPageAlone) {
    f->list().items.push_back(makeItem(kRectangle, 0, 0, 10, 10));
    // The work folder is fresh and no snapshot was taken, so undo finds nothing to read. It must
    // still reset undoKind to 0 and keep the rectangle.
    f->editor().undoKind = 1;  // as if the snapshot write had failed
    f->undo(f->editor().undoKind);
    EXPECT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->editor().undoKind, 0);
}

}  // namespace
}  // namespace tav::test
