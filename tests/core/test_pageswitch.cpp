// The page switch: the page left is saved (or not), the side follows the request, and the page
// entered comes with its own geometry, items and pictures only.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/fixtures.h"

namespace tav::test {
namespace {

class PageSwitchTest : public ModelTest {
  protected:
    // Puts one text item on page `page` and stores it, leaving that page current.
    void storeTextOn(int page, int cx) {
        f->switchToPage(page, kSideKeep, TForm2::kDiscardPage);
        f->list().items.push_back(makeItem(kText, cx, 0, 100, 35));
        ASSERT_TRUE(f->PbfSave(kPageFolder));
    }
};

TEST_F(PageSwitchTest, LeavingSavesThePageUnlessDiscarded) {
    storeTextOn(2, 11);
    f->list().items.push_back(makeItem(kRectangle, 22, 0, 50, 50));     // not stored yet
    EXPECT_FALSE(f->switchToPage(3, kSideKeep, TForm2::kDiscardPage));  // page 3 has no folder
    ASSERT_TRUE(f->switchToPage(2, kSideKeep, TForm2::kDiscardPage));
    ASSERT_EQ(f->list().High(), 1);  // the rectangle was discarded

    f->list().items.push_back(makeItem(kRectangle, 22, 0, 50, 50));
    f->switchToPage(3, kSideKeep);  // saves page 2 with the rectangle
    EXPECT_EQ(f->book().currentPage, 3);
    EXPECT_EQ(f->list().High(), 0) << "page 3 shows nothing of page 2";
    ASSERT_TRUE(f->switchToPage(2, kSideKeep));
    ASSERT_EQ(f->list().High(), 2);
    EXPECT_EQ(f->list().items[2].centerX, 22);
}

TEST_F(PageSwitchTest, PageThatCannotBeSavedStaysCurrentWithItsEdits) {
    storeTextOn(2, 11);
    f->list().items.push_back(makeItem(kRectangle, 22, 0, 50, 50));
    // A folder in the item file's place makes the save fail, as a full disk would.
    ASSERT_TRUE(QFile::remove(workPath(QStringLiteral("2/tav.dat"))));
    ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("2/tav.dat"))));
    EXPECT_FALSE(f->switchToPage(3, kSideKeep));
    EXPECT_EQ(f->book().currentPage, 2);
    EXPECT_EQ(f->list().High(), 2) << "the unsaved rectangle is still there";
    EXPECT_TRUE(fb.shown(kMsgPageNotSaved));
}

TEST_F(PageSwitchTest, SideFollowsTheRequest) {
    const struct {
        int from, sideBefore, to, request, sideAfter;
    } cases[] = {
        {5, kSideLeft, 1, kSideAuto, kSideRight},   // first inner page index: right-hand page
        {5, kSideRight, 16, kSideAuto, kSideLeft},  // last page index: left-hand page
        {5, kSideLeft, 7, kSideAuto, kSideLeft},    // any other keeps the side
        {5, kSideRight, 0, kSideAuto, kSideRight}, {5, kSideLeft, 1, kSideKeep, kSideLeft},
        {5, kSideLeft, 9, kSideNone, kSideNone},   {5, kSideNone, 9, kSideRight, kSideRight},
    };
    for (const auto& c : cases) {
        f->switchToPage(c.from, kSideKeep, TForm2::kDiscardPage);
        f->book().pageSide = c.sideBefore;
        f->switchToPage(c.to, c.request, TForm2::kDiscardPage);
        EXPECT_EQ(f->book().pageSide, c.sideAfter) << c.to << " " << c.request;
        EXPECT_EQ(f->book().currentPage, c.to);
    }
}

TEST_F(PageSwitchTest, EnteredPageBringsItsGeometryAndNoPicturesOfThePageLeft) {
    storeTextOn(4, 1);
    f->pages().cache.setPicture(1, solidImage(4, 4, 0xFF112233));
    EXPECT_FALSE(f->switchToPage(0, kSideKeep, TForm2::kDiscardPage));  // no folder for 0
    EXPECT_EQ(f->book().pageWidth, 2570);                               // the cover
    EXPECT_EQ(f->book().pageHeight, 1820);
    EXPECT_TRUE(f->pages().cache.picture(1).isNull());
    EXPECT_TRUE(f->switchToPage(4, kSideKeep, TForm2::kDiscardPage));
    EXPECT_EQ(f->book().pageWidth, 1480);
}

TEST_F(PageSwitchTest, PageOutsideTheBookChangesNothing) {
    storeTextOn(6, 1);
    f->list().items.push_back(makeItem(kRectangle, 22, 0, 50, 50));
    for (int page : {-1, kPageIndexCount}) {
        EXPECT_FALSE(f->switchToPage(page, kSideRight));
        EXPECT_EQ(f->book().currentPage, 6);
        EXPECT_EQ(f->list().High(), 2);
        EXPECT_FALSE(QFileInfo::exists(workPath(QString::number(page))));
    }
}

}  // namespace
}  // namespace tav::test
