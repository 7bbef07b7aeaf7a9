// The navigator over the real data model: a rebuild draws every page index from the page
// store, a click saves the page left and loads the new one with the busy box and the pauses
// of a page change, and a page that cannot be saved stays current.
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QTest>

#include "document/workrestore.h"
#include "navigator/modelnavigatorhost.h"
#include "navigator/navigatorframe.h"
#include "navigator/photostrip.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

constexpr QRgb kRed = 0xFFFF0000;

bool hasColour(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

class NavigatorModelTest : public ModelTest {
  protected:
    void SetUp() override {
        // A "Basic" book in the store: a red rectangle on the left page of index 3.
        for (int page = 16; page >= 0; --page) {
            f->book().currentPage = page;
            f->book().setTavType();
            f->list().items.resize(1);
            if (page == 3) {
                TItemStatus red = makeItem(kRectangle, -700, 0, 400, 300);
                red.color = 0x000000FF;
                f->list().items.push_back(red);
            }
            ASSERT_TRUE(f->PbfSave(kPageFolder));
        }
        renderer = std::make_unique<PageRenderer>(*f);
        host = std::make_unique<ModelNavigatorHost>(*f, *renderer);
        host->hooks.enableWindow = [this](bool on) { calls << (on ? "enable" : "disable"); };
        host->hooks.clearAutoPaper = [this] { calls << "clearAutoPaper"; };
        host->hooks.pageShown = [this] { calls << "pageShown"; };
        nav = std::make_unique<NavigatorFrame>(*host);
        nav->resize(nav->width(), 600);
        nav->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
        nav->RebuildNavigator();
        fb.clear();
    }

    void clickThumbnail(int r, int x) {
        NavigatorThumbnail* t = nav->thumbnail(r);
        nav->scrollBox()->ensureWidgetVisible(t);
        QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(x, t->height() / 2));
    }

    std::unique_ptr<PageRenderer> renderer;
    std::unique_ptr<ModelNavigatorHost> host;
    std::unique_ptr<NavigatorFrame> nav;
    QStringList calls;
};

TEST_F(NavigatorModelTest, RebuildDrawsEveryPageFromTheStoreAndLeavesTheCoverCurrent) {
    EXPECT_TRUE(hasColour(nav->thumbnail(3)->picture(), kRed));
    for (int r : {0, 2, 4, 16}) EXPECT_FALSE(hasColour(nav->thumbnail(r)->picture(), kRed)) << r;
    EXPECT_EQ(nav->thumbnail(3)->picture().size(), nav->thumbnail(3)->size());
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_EQ(f->list().High(), 0);  // the cover's (empty) items are loaded
}

TEST_F(NavigatorModelTest, ClickSavesThePageLeftAndLoadsTheNewOne) {
    f->list().items.push_back(makeItem(kEllipse, 0, 0, 200, 200));  // an edit of the cover
    clickThumbnail(3, 5);
    EXPECT_EQ(f->book().currentPage, 3);
    EXPECT_EQ(f->book().pageSide, 1);
    EXPECT_EQ(f->list().High(), 1);  // the red rectangle
    EXPECT_EQ(fb.totalPauseMs(), 600);
    ASSERT_FALSE(fb.events.empty());
    EXPECT_EQ(fb.events[1].kind, QStringLiteral("busyText"));
    EXPECT_EQ(fb.events[1].text, QStringLiteral("読み込み中..."));
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
    EXPECT_EQ(calls, (QStringList{"disable", "clearAutoPaper", "pageShown", "enable"}));
    // The cover was saved with its edit before the move.
    f->switchToPage(0, kSideKeep, TForm2::kDiscardPage);
    EXPECT_EQ(f->list().High(), 1);
    // Between inner pages the paper is not chosen again.
    f->switchToPage(3, kSideKeep, TForm2::kDiscardPage);
    calls.clear();
    clickThumbnail(6, 5);
    EXPECT_FALSE(calls.contains(QStringLiteral("clearAutoPaper")));
    EXPECT_EQ(f->book().currentPage, 6);
}

TEST_F(NavigatorModelTest, PageThatCannotBeSavedStaysCurrentAndSaysSo) {
    f->list().items.push_back(makeItem(kEllipse, 0, 0, 200, 200));
    // The cover's page folder is replaced by a file: nothing can be written there.
    const QString folder = f->pageFolderPath(kPageFolder);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(writeFile(folder, "not a folder"));
    clickThumbnail(5, 5);
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_EQ(f->list().High(), 1);  // the edit is still there
    EXPECT_EQ(fb.messages().size(), 1);
    EXPECT_EQ(fb.hourglassDepth, 0);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_TRUE(nav->isHighlighted(0));
    EXPECT_FALSE(nav->isHighlighted(8));
    EXPECT_FALSE(host->pageChangeRunning());
}

TEST_F(NavigatorModelTest, PhotoStripDropPlacesTheRowUnderThePointer) {
    f->photos().photoList.assign(3, {QStringLiteral("写真"), false, 400, 300});
    std::vector<int> dropped;
    host->hooks.dropPhoto = [&](int row) {
        dropped.push_back(row);
        EXPECT_EQ(f->photos().photoStripRow, row);  // addImg reads DG.Row
    };
    PhotoStrip strip(*host);
    strip.setCurrentRow(2);
    EXPECT_EQ(f->photos().photoStripRow, 2);
    strip.DGDragDrop();
    EXPECT_EQ(dropped, std::vector<int>{2});
}

// The start-up restore draws each thumbnail from the page it has just loaded: the same pixels
// as a rebuild that loads every page itself, for a spread book and for "Petit" (whose first
// page index is 1), and the end of it loads nothing again but that first page.
TEST_F(NavigatorModelTest, ThumbnailsDrawnDuringTheRestoreAreThoseOfTheRebuild) {
    // Page index 4 gets a photo and a text besides, so every kind of drawing is compared.
    f->switchToPage(4, kSideKeep);
    ASSERT_TRUE(addStoredPhoto(*f, tmp.path()));
    f->addImg(0, 0);
    TItemStatus text = makeItem(kText, 300, -200, 120, 60);
    text.text = QStringLiteral("夏の海");
    text.fontSize = 40;
    text.linePitch = 60;
    text.lineCount = 1;
    f->list().items.push_back(text);
    ASSERT_TRUE(f->PbfSave(kPageFolder));

    for (const char* type : {"Basic", "Petit"}) {
        SCOPED_TRACE(type);
        f->book().bookTypeName = QString::fromUtf8(type);
        nav->RebuildNavigator();
        std::vector<QImage> rebuilt;
        for (int r = 0; r < nav->layout().pageCount; ++r)
            rebuilt.push_back(nav->thumbnail(r)->picture());
        ASSERT_TRUE(hasColour(rebuilt[3], kRed));

        NavigatorFrame restored(*host);
        restored.beginLoadedRebuild();
        WorkFolderRestore restore(*f);
        restore.pageLoaded = [&restored](int page) { restored.takeLoadedThumbnail(page); };
        restore.runAll();
        ASSERT_TRUE(restore.ok());
        // An edit of the cover held in memory only: a reload of the cover would drop it.
        f->list().items.push_back(makeItem(kEllipse, 0, 0, 100, 100));
        const int held = f->list().High();
        restored.finishLoadedRebuild();
        for (int r = 0; r < nav->layout().pageCount; ++r) {
            if (nav->layout().thumbnails[r].shown) {
                EXPECT_FALSE(restored.thumbnail(r)->picture().isNull()) << r;
            }
            EXPECT_EQ(restored.thumbnail(r)->picture(), rebuilt[static_cast<size_t>(r)]) << r;
        }
        EXPECT_EQ(f->book().currentPage, nav->layout().firstPage);
        EXPECT_TRUE(restored.isHighlighted(nav->layout().firstLabel));
        if (nav->layout().firstPage == 0)
            EXPECT_EQ(f->list().High(), held);
        else
            EXPECT_LT(f->list().High(), held);
    }
}

}  // namespace
}  // namespace tav::test
