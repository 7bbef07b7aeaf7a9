// The rebuild from the work folder in steps: every page index loaded once in order with the
// hook called while it is current, the cover left current, the change notices held back until
// the last step, and a page that cannot be read failing the rebuild without stopping it.
#include <QDir>
#include <QFileInfo>

#include "document/workrestore.h"
#include "support/fixtures.h"

namespace tav {
namespace {

class WorkRestoreTest : public test::ModelTest {
  protected:
    // Page index p holds p + 1 rectangles (the scratch slot aside).
    void SetUp() override {
        for (int page = kPageIndexCount - 1; page >= 0; --page) {
            f->book().currentPage = page;
            f->book().setTavType();
            f->list().items.resize(1);
            for (int n = 0; n <= page; ++n)
                f->list().items.push_back(test::makeItem(kRectangle, -600 + 40 * n, 0, 30, 30));
            ASSERT_TRUE(f->PbfSave(kPageFolder));
        }
        f->list().items.resize(1);
        f->book().currentPage = 5;
        f->addObserver(&observer);
    }
    void TearDown() override { f->removeObserver(&observer); }

    test::RecordingObserver observer;
};

TEST_F(WorkRestoreTest, EveryPageLoadedOnceInOrderWithTheNoticesHeldToTheEnd) {
    WorkFolderRestore restore(*f);
    std::vector<int> loaded;
    restore.pageLoaded = [&](int page) {
        loaded.push_back(page);
        EXPECT_EQ(f->book().currentPage, page);
        EXPECT_EQ(f->list().High(), page + 1) << page;  // the page's own items are in
    };
    int steps = 0;
    bool more = true;
    while (more) {
        more = restore.step();
        ++steps;
        if (more) {
            EXPECT_TRUE(observer.lines.empty()) << "after step " << steps;
            EXPECT_FALSE(restore.finished());
        }
    }
    EXPECT_GE(steps, 2 + kPageIndexCount + 3);
    EXPECT_TRUE(restore.finished());
    EXPECT_FALSE(restore.step());
    EXPECT_TRUE(restore.ok());
    std::vector<int> expected(kPageIndexCount);
    for (int p = 0; p < kPageIndexCount; ++p) expected[static_cast<size_t>(p)] = p;
    EXPECT_EQ(loaded, expected);
    // The cover is current at the end, its items loaded; the notices went out once.
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_EQ(f->list().High(), 1);
    const std::vector<std::string> lines = observer.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "current 5->0"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "photos"), 1);
    EXPECT_FALSE(fb.busyVisible);
}

// A page whose files are not at hand yet ends the step without loading; the next step tries
// it again, and nothing else moves meanwhile.
TEST_F(WorkRestoreTest, PageNotReadyIsTriedAgainAtTheNextStep) {
    WorkFolderRestore restore(*f);
    int refusals = 2;
    std::vector<int> asked, loaded;
    restore.pageReady = [&](int page) {
        asked.push_back(page);
        return page != 3 || refusals-- <= 0;
    };
    restore.pageLoaded = [&](int page) { loaded.push_back(page); };
    // Exactly the steps that found page 3 not ready say they only waited.
    int waited = 0;
    while (restore.step()) {
        if (restore.lastStepWaited()) {
            ++waited;
            EXPECT_EQ(asked.back(), 3);
            EXPECT_EQ(loaded.size(), 3u);  // pages 0..2, not 3 yet
        }
    }
    EXPECT_FALSE(restore.lastStepWaited());
    EXPECT_EQ(waited, 2);
    EXPECT_TRUE(restore.ok());
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 3), 3);
    EXPECT_EQ(asked.size(), static_cast<size_t>(kPageIndexCount + 2));  // the cover not again
    EXPECT_EQ(loaded.size(), static_cast<size_t>(kPageIndexCount));
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end()));
}

// The steps give the same model as the rebuild in one go, busy texts included.
TEST_F(WorkRestoreTest, StepsAndTheWholeRebuildAgree) {
    ASSERT_TRUE(f->rebuildFromWorkFolder());  // the first one adds the pages' undo snapshots
    f->book().currentPage = 7;
    fb.clear();
    ASSERT_TRUE(f->rebuildFromWorkFolder());
    const auto whole = fb.events;
    const int high = f->list().High();

    f->book().currentPage = 7;
    fb.clear();
    WorkFolderRestore restore(*f);
    restore.runAll();
    EXPECT_TRUE(restore.ok());
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_EQ(f->list().High(), high);
    ASSERT_EQ(fb.events.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(fb.events[i].kind, whole[i].kind) << i;
        EXPECT_EQ(fb.events[i].text, whole[i].text) << i;
    }
}

TEST_F(WorkRestoreTest, UnreadablePageFailsTheRestoreButEveryStepRuns) {
    ASSERT_TRUE(test::writeFile(workPath(QStringLiteral("6/tav.dat")), QByteArray("\x01", 1)));
    QDir(workPath(QStringLiteral("9"))).removeRecursively();  // absent: simply empty, no failure
    // Saved without items (every item deleted, then the page left): empty, no failure either.
    f->book().currentPage = 11;
    f->book().setTavType();
    f->list().items.resize(1);
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    WorkFolderRestore restore(*f);
    std::vector<int> loaded;
    restore.pageLoaded = [&](int page) { loaded.push_back(page); };
    restore.runAll();
    EXPECT_FALSE(restore.ok());
    EXPECT_TRUE(restore.finished());
    EXPECT_EQ(loaded.size(), static_cast<size_t>(kPageIndexCount));
    EXPECT_EQ(f->book().currentPage, 0);
    EXPECT_FALSE(fb.busyVisible);

    QDir(workPath(QStringLiteral("6"))).removeRecursively();
    WorkFolderRestore again(*f);
    again.runAll();
    EXPECT_TRUE(again.ok());
}

// The photo list comes back from the photo store, its previews decoded on worker threads
// while the steps wait for them: the same entries as the rebuild in one go.
TEST_F(WorkRestoreTest, PhotoListFilledFromTheStoreAtTheEnd) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(test::addStoredPhoto(*f, tmp.path()));
    ASSERT_TRUE(f->rebuildFromWorkFolder());
    const TInfos whole = f->photos().photoList;
    ASSERT_EQ(whole.size(), 3u);
    observer.take();

    // Without waits in the steps (a window's event loop waits between them instead): the
    // steps that found the previews still decoding did nothing else.
    WorkFolderRestore restore(*f);
    restore.photoWaitMs = 0;
    bool emptiedMeanwhile = false;
    while (restore.step()) {
        emptiedMeanwhile |= f->photos().gaCount() == 0;
        if (restore.lastStepWaited()) {
            EXPECT_EQ(f->photos().gaCount(), 0);
        }
    }
    EXPECT_TRUE(emptiedMeanwhile);
    ASSERT_EQ(f->photos().gaCount(), 3);
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(f->photos().photoList[i].width, whole[i].width) << i;
        EXPECT_EQ(f->photos().photoList[i].height, whole[i].height) << i;
        EXPECT_EQ(f->photos().photoList[i].caption, whole[i].caption) << i;
    }
    EXPECT_EQ(f->photos().photoStripRowCount, 3);
    const std::vector<std::string> lines = observer.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "photos"), 1);
    EXPECT_FALSE(fb.busyVisible);
}

// A restore given up halfway (its window closed) still sends the notices it held.
TEST_F(WorkRestoreTest, RestoreEndedHalfwaySendsTheHeldNotices) {
    {
        WorkFolderRestore restore(*f);
        for (int s = 0; s < 4; ++s) ASSERT_TRUE(restore.step());
        EXPECT_TRUE(observer.lines.empty());
    }
    const std::vector<std::string> lines = observer.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "current 5->2"), 1);
}

}  // namespace
}  // namespace tav
