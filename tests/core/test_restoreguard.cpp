// Start-up restore: the mark while it runs, the work folder kept aside (never deleted) after a
// failed or interrupted restore, and the book type kept in the work folder.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "book/booktype.h"
#include "book/booktypefile.h"
#include "document/workrestore.h"
#include "store/restoreguard.h"
#include "support/fixtures.h"

namespace tav {
namespace {

using test::readFile;
using test::writeFile;

const QDateTime kNow(QDate(2026, 12, 21), QTime(10, 15, 0));

class RestoreGuardTest : public test::ModelTest {
  protected:
    QString work() const { return f->workFolder(); }
    QString mark() const { return workPath(QLatin1String(kRestoreMarkName)); }
    QString aside() const { return work() + QStringLiteral("-20261221-101500"); }
    // A saved page 2 with one rectangle, so there is work to lose.
    void savePage2() {
        f->book().currentPage = 2;
        f->book().setTavType();
        f->list().items.push_back(test::makeItem(kRectangle, -300, 0, 400, 200));
        ASSERT_TRUE(f->PbfSave(kPageFolder));
    }
    // Runs `restore` in a child process that is killed (SIGKILL) inside it, at the latest
    // once it returns; the mark must be left behind.
    void killedDuringRestore(const std::function<void(TForm2&)>& restore) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordingFeedback childFb;
            TForm2 model(childFb, work());
            restore(model);
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        ASSERT_TRUE(QFileInfo::exists(mark()));
    }
};

TEST_F(RestoreGuardTest, SuccessfulRestoreRunsWithTheMarkAndRemovesIt) {
    savePage2();
    bool markSeen = false;
    const RestoreResult r = runGuardedRestore(
        work(),
        [&] {
            markSeen = QFileInfo::exists(mark());
            return f->rebuildFromWorkFolder();
        },
        kNow);
    EXPECT_EQ(r.outcome, RestoreOutcome::Restored);
    EXPECT_TRUE(markSeen);
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_TRUE(QFileInfo::exists(workPath(QStringLiteral("2/tav.dat"))));
    EXPECT_FALSE(QFileInfo::exists(aside()));
}

// Stored pages the rebuild cannot read: the restore fails and the folder is kept aside whole.
TEST_F(RestoreGuardTest, UnreadablePageFailsTheRestoreAndKeepsTheFolderAside) {
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated_item_file", "5/tav.dat", QByteArray("\x01\x00", 2)},
        {"garbage_bitmap", "2/1.bmp", QByteArray("BM this is no bitmap")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(work()).removeRecursively();
        QDir(aside()).removeRecursively();
        QDir().mkpath(work());
        savePage2();
        QDir().mkpath(QFileInfo(workPath(QLatin1String(c.file))).path());
        ASSERT_TRUE(writeFile(workPath(QLatin1String(c.file)), c.bytes));
        const QByteArray page2 = readFile(workPath(QStringLiteral("2/tav.dat")));

        const RestoreResult r = runGuardedRestore(
            work(), [&] { return f->rebuildFromWorkFolder(); }, kNow);
        EXPECT_EQ(r.outcome, RestoreOutcome::Failed);
        EXPECT_EQ(r.keptAt, aside());
        EXPECT_EQ(readFile(aside() + QStringLiteral("/2/tav.dat")), page2);
        EXPECT_EQ(readFile(aside() + QLatin1Char('/') + QLatin1String(c.file)), c.bytes);
        EXPECT_FALSE(
            QFileInfo::exists(aside() + QLatin1Char('/') + QLatin1String(kRestoreMarkName)));
        // A fresh, empty work folder in its place.
        EXPECT_TRUE(QFileInfo(work()).isDir());
        EXPECT_TRUE(QDir(work()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(restoreFailureMessage(r).endsWith(QDir::toNativeSeparators(aside())));
    }
}

// A real process dies (SIGKILL) in the middle of its restore; the next start does not try the
// same restore again but keeps the folder aside and starts empty.
TEST_F(RestoreGuardTest, ProcessKilledDuringItsRestoreLeavesTheFolderAsideAtTheNextStart) {
    savePage2();
    const QByteArray page2 = readFile(workPath(QStringLiteral("2/tav.dat")));
    ASSERT_NO_FATAL_FAILURE(killedDuringRestore([&](TForm2& model) {
        runGuardedRestore(
            work(),
            [&] {
                model.switchToPage(2, kSideKeep, TForm2::kDiscardPage);
                ::kill(::getpid(), SIGKILL);
                return true;
            },
            kNow);
    }));

    bool ran = false;
    const RestoreResult r = runGuardedRestore(
        work(), [&] { return ran = true; }, kNow);
    EXPECT_EQ(r.outcome, RestoreOutcome::DiedBefore);
    EXPECT_FALSE(ran);
    EXPECT_EQ(r.keptAt, aside());
    EXPECT_EQ(readFile(aside() + QStringLiteral("/2/tav.dat")), page2);
    EXPECT_TRUE(QDir(work()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // The start after that one restores normally.
    EXPECT_EQ(runGuardedRestore(
                  work(), [] { return true; }, kNow)
                  .outcome,
              RestoreOutcome::Restored);
}

// The guard of a restore run in steps: the mark is on the disk from the guard's making to its
// finish; a failure reported at the finish keeps the folder aside as a failed call does.
TEST_F(RestoreGuardTest, StepwiseRestoreHoldsTheMarkUntilItsFinish) {
    savePage2();
    {
        RestoreGuard guard(work());
        ASSERT_TRUE(guard.mayRestore());
        EXPECT_TRUE(QFileInfo::exists(mark()));
        WorkFolderRestore restore(*f);
        while (restore.step()) EXPECT_TRUE(QFileInfo::exists(mark()));
        const RestoreResult r = guard.finish(restore.ok(), kNow);
        EXPECT_EQ(r.outcome, RestoreOutcome::Restored);
        EXPECT_FALSE(QFileInfo::exists(mark()));
        EXPECT_EQ(guard.finish(false, kNow).outcome, RestoreOutcome::Restored);  // once only
    }
    RestoreGuard failing(work());
    ASSERT_TRUE(failing.mayRestore());
    const RestoreResult r = failing.finish(false, kNow);
    EXPECT_EQ(r.outcome, RestoreOutcome::Failed);
    EXPECT_EQ(r.keptAt, aside());
    EXPECT_TRUE(QFileInfo::exists(aside() + QStringLiteral("/2/tav.dat")));
    EXPECT_FALSE(QFileInfo::exists(mark()));
}

// The read-ahead reads the page folders through in page order; a wait for one that is there
// ends once it is read, and a guard without read-ahead never makes anyone wait.
TEST_F(RestoreGuardTest, PageFoldersAreReadAheadInOrder) {
    savePage2();
    RestoreGuard guard(work());
    ASSERT_TRUE(guard.mayRestore());
    EXPECT_TRUE(guard.waitForPageFolder(kPageIndexCount - 1, 10000));
    for (int p = 0; p < kPageIndexCount; ++p) EXPECT_TRUE(guard.waitForPageFolder(p, 0)) << p;
    EXPECT_EQ(guard.finish(true, kNow).outcome, RestoreOutcome::Restored);

    ASSERT_TRUE(writeFile(mark(), QByteArray("1\n")));
    RestoreGuard stale(work());
    ASSERT_FALSE(stale.mayRestore());
    EXPECT_TRUE(stale.waitForPageFolder(0, 0));
}

// A FIFO among a page folder's files (and in the photo store) is passed over: the read-ahead
// neither hangs on it nor keeps the page from being ready.
TEST_F(RestoreGuardTest, ReadAheadPassesOverAFifo) {
    savePage2();
    const QString store = workPath(QString::fromLatin1(kPhotoStoreFolder));
    QDir().mkpath(store);
    for (const QString& fifo :
         {workPath(QStringLiteral("2/9.bmp")), store + QStringLiteral("/x.jpg")})
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << qPrintable(fifo);
    RestoreGuard guard(work());
    ASSERT_TRUE(guard.mayRestore());
    EXPECT_TRUE(guard.waitForPageFolder(kPageIndexCount - 1, 10000));
    EXPECT_EQ(guard.finish(true, kNow).outcome, RestoreOutcome::Restored);
}

// A process killed between two steps of its restore (the window's event loop turning between
// pages) is found out at the next start as one killed inside a single call.
TEST_F(RestoreGuardTest, ProcessKilledBetweenRestoreStepsIsFoundAtTheNextStart) {
    savePage2();
    const QByteArray page2 = readFile(workPath(QStringLiteral("2/tav.dat")));
    ASSERT_NO_FATAL_FAILURE(killedDuringRestore([&](TForm2& model) {
        RestoreGuard guard(work());
        WorkFolderRestore restore(model);
        for (int s = 0; s < 5; ++s) restore.step();
    }));

    RestoreGuard next(work());
    EXPECT_FALSE(next.mayRestore());
    const RestoreResult r = next.finish(true, kNow);
    EXPECT_EQ(r.outcome, RestoreOutcome::DiedBefore);
    EXPECT_EQ(r.keptAt, aside());
    EXPECT_EQ(readFile(aside() + QStringLiteral("/2/tav.dat")), page2);
    EXPECT_TRUE(QDir(work()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(RestoreGuardTest, DatedNameThatIsTakenGetsANumber) {
    QDir().mkpath(aside());
    QDir().mkpath(aside() + QStringLiteral("-2"));
    EXPECT_EQ(moveWorkFolderAside(work(), kNow), aside() + QStringLiteral("-3"));
    EXPECT_TRUE(QFileInfo(aside()).isDir());
    EXPECT_EQ(moveWorkFolderAside(work(), kNow), QString());  // nothing left to move
}

// When no dated name is free (the same second, a thousand times over), nothing moves and the
// work folder stays as it was, mark and all; nothing is deleted.
TEST_F(RestoreGuardTest, FolderThatCannotMoveStaysWhereItIs) {
    savePage2();
    QDir().mkpath(aside());
    for (int n = 2; n <= 1000; ++n) QDir().mkpath(aside() + QLatin1Char('-') + QString::number(n));
    const RestoreResult r = runGuardedRestore(
        work(), [] { return false; }, kNow);
    EXPECT_EQ(r.outcome, RestoreOutcome::Failed);
    EXPECT_TRUE(r.keptAt.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(workPath(QStringLiteral("2/tav.dat"))));
    EXPECT_TRUE(QFileInfo::exists(mark()));
    EXPECT_FALSE(restoreFailureMessage(r).contains(QLatin1Char('\n')));
}

class BookTypeFileTest : public test::ModelTest {};

TEST_F(BookTypeFileTest, EveryTypeSurvivesTheRoundTrip) {
    for (const QString& name : bookTypeNames()) {
        ASSERT_TRUE(writeBookTypeFile(f->workFolder(), name)) << name.toStdString();
        EXPECT_EQ(readBookTypeFile(f->workFolder()), name);
    }
}

TEST_F(BookTypeFileTest, AnythingButATypeNameReadsAsBasic) {
    const QString path = workPath(QLatin1String(kBookTypeFileName));
    EXPECT_EQ(readBookTypeFile(f->workFolder()), QStringLiteral("Basic"));  // absent
    const QByteArray contents[] = {QByteArray(), QByteArray("Grandiose\n"), QByteArray("grand\n"),
                                   QByteArray(200, 'G'), QByteArray("\xff\xfe\n")};
    for (const QByteArray& c : contents) {
        ASSERT_TRUE(writeFile(path, c));
        EXPECT_EQ(readBookTypeFile(f->workFolder()), QStringLiteral("Basic")) << c.toStdString();
    }
    ASSERT_TRUE(writeFile(path, QByteArray("Extra GRAND")));  // no line end
    EXPECT_EQ(readBookTypeFile(f->workFolder()), QStringLiteral("Extra GRAND"));
}

TEST_F(BookTypeFileTest, UnknownNameIsNotWrittenAndKeepsTheFile) {
    ASSERT_TRUE(writeBookTypeFile(f->workFolder(), QStringLiteral("Petit")));
    EXPECT_FALSE(writeBookTypeFile(f->workFolder(), QStringLiteral("Tiny")));
    EXPECT_FALSE(
        writeBookTypeFile(f->workFolder() + QStringLiteral("/missing"), QStringLiteral("Grand")));
    EXPECT_EQ(readBookTypeFile(f->workFolder()), QStringLiteral("Petit"));
}

}  // namespace
}  // namespace tav
