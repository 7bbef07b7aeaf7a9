// One-level undo through snapshots in the work folder's "undo" folder.
#include <QFileInfo>

#include "support/fixtures.h"

namespace tav::test {
namespace {

class UndoTest : public ModelTest {
  protected:
    void addPhoto(int slot, int w) {
        TItemStatus p = makeItem(kPhoto, slot * 100, 0, 300, 200);
        p.imageNo = slot;
        f->items.push_back(p);
        f->cache.addImage(solidImage(w, 5, 0xFF112233));
        f->cache.THaddImage(solidImage(w / 2, 3, 0xFF445566));
    }
};

TEST_F(UndoTest, UndoRemovesAddedTextOnce) {
    f->currentPage = 2;
    f->setTavType();
    f->items.push_back(makeItem(kRectangle, 1, 2, 3, 4));
    f->addText(40, 40, QStringLiteral("文字"));
    ASSERT_EQ(f->High(), 2);
    EXPECT_EQ(f->undoKind, 1);
    f->undo(f->undoKind);
    EXPECT_EQ(f->undoKind, 0);
    ASSERT_EQ(f->High(), 1);
    EXPECT_EQ(f->items[1].kind, kRectangle);
    f->toolMode = kToolRotate;
    f->undo(f->undoKind);  // nothing left to restore: only back to the select tool
    EXPECT_EQ(f->High(), 1);
    EXPECT_EQ(f->toolMode, kToolSelect);
}

TEST_F(UndoTest, UndoEndsWithNothingSelected) {
    // Undo goes back to the selection tool the way its button does, which deselects.
    f->items.push_back(makeItem(kEllipse, 0, 0, 50, 50));
    f->addText(40, 40, QStringLiteral("文字"));
    f->undo(f->undoKind);  // the reload appended the items as new, selected records
    ASSERT_EQ(f->High(), 1);
    EXPECT_FALSE(f->anySelected);
    f->allSelect();
    f->toolshow();
    f->undo(f->undoKind);  // nothing to restore
    EXPECT_FALSE(f->items[1].selected);
    EXPECT_FALSE(f->anySelected);
    EXPECT_FALSE(f->toolbar.selectionToolsEnabled);
}

TEST_F(UndoTest, UndoBringsBackDeletedPhotoAndPicture) {
    f->currentPage = 4;
    f->setTavType();
    addPhoto(1, 20);
    addPhoto(2, 40);
    f->items[1].selected = true;
    f->deleteItem();
    ASSERT_EQ(f->High(), 1);
    ASSERT_EQ(f->cache.imageCount(), 1);
    EXPECT_EQ(f->cache.picture(1).width(), 40);
    f->undo(f->undoKind);
    ASSERT_EQ(f->High(), 2);
    EXPECT_EQ(f->items[1].imageNo, 1);
    EXPECT_EQ(f->items[2].imageNo, 2);
    ASSERT_EQ(f->cache.imageCount(), 2);
    EXPECT_EQ(f->cache.picture(1).width(), 20);
    EXPECT_EQ(f->cache.thumbnail(2).width(), 20);
    EXPECT_EQ(f->cache.picture(1).pixel(0, 0), 0xFF112233u);
}

TEST_F(UndoTest, DocumentSaveDropsTheSnapshot) {
    f->items.push_back(makeItem(kEllipse, 0, 0, 50, 50));
    f->mement(1);
    f->items[1].centerX = 300;  // a move
    f->deleteUndoFolder();      // what a document save does first
    EXPECT_EQ(f->undoKind, 0);
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("undo"))));
    f->undo(f->undoKind);
    EXPECT_EQ(f->items[1].centerX, 300);
}

TEST_F(UndoTest, UndoAfterPageChangeKeepsLoadedPage) {
    f->currentPage = 1;
    f->items.push_back(makeItem(kText, 10, 10, 100, 35));
    ASSERT_TRUE(f->PbfSave(-1));
    f->currentPage = 3;
    f->items.resize(1);
    f->addText(0, 0, QStringLiteral("三ページ"));
    ASSERT_TRUE(f->PbfSave(-1));
    f->currentPage = 1;
    f->setTavType();
    ASSERT_TRUE(f->PbfLoad(-1));
    ASSERT_EQ(f->High(), 1);
    f->undo(f->undoKind);
    ASSERT_EQ(f->High(), 1);
    EXPECT_EQ(f->items[1].text, QStringLiteral("abc"));
    EXPECT_EQ(f->currentPage, 1);
}

TEST_F(UndoTest, MissingSnapshotLeavesPageAlone) {
    f->items.push_back(makeItem(kRectangle, 0, 0, 10, 10));
    f->undoKind = 1;  // as if the snapshot write had failed
    f->undo(f->undoKind);
    EXPECT_EQ(f->High(), 1);
    EXPECT_EQ(f->undoKind, 0);
}

}  // namespace
}  // namespace tav::test
