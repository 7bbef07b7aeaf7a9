// Complete-or-nothing files: AtomicFile and the PNG export through it, with write failures
// forced by a file size limit (the kernel then fails the write as a full disk would).
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "headless/exportcommand.h"
#include "io/atomicfile.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// Limits the size of every file this process writes while it lives; a write beyond fails
// with EFBIG (the signal the kernel would send is ignored meanwhile).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, savedHandler_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    sighandler_t savedHandler_ = SIG_DFL;
    bool ok_ = false;
};

QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

class AtomicFileTest : public ::testing::Test {
  protected:
    QString path(const char* name) const { return tmp.path() + QLatin1Char('/') + name; }
    // Writes bytes through an AtomicFile; the result of commit().
    bool write(const QString& target, const QByteArray& bytes, QString* error = nullptr) {
        const QStringList before = entriesOf(tmp.path());
        AtomicFile file(target);
        if (!file.open()) return false;
        file.device()->write(bytes);
        // Nothing shows in the folder before the file is complete.
        EXPECT_EQ(entriesOf(tmp.path()), before);
        const bool ok = file.commit();
        if (error) *error = file.errorString();
        return ok;
    }
    QTemporaryDir tmp;
};

TEST_F(AtomicFileTest, CompleteFileAppearsAndReplacesTheOldOne) {
    const QByteArray big(300000, 'b');
    ASSERT_TRUE(writeFile(path("a.png"), "old"));
    EXPECT_TRUE(write(path("a.png"), big));
    EXPECT_EQ(readFile(path("a.png")), big);
    EXPECT_EQ(entriesOf(tmp.path()), QStringList{QStringLiteral("a.png")});
    // Created like any new file: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("a.png")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheFinalNameAsItWas) {
    const QByteArray big(200000, 'x');
    ASSERT_TRUE(writeFile(path("kept.png"), "old"));
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(write(path("kept.png"), big, &error));
        EXPECT_FALSE(write(path("new.png"), big));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path("kept.png")), QByteArray("old"));
    EXPECT_EQ(entriesOf(tmp.path()), QStringList{QStringLiteral("kept.png")});
}

TEST_F(AtomicFileTest, FolderOrLinkUnderTheFinalName) {
    ASSERT_TRUE(QDir().mkpath(path("folder.png/inside")));
    EXPECT_FALSE(write(path("folder.png"), "data"));
    EXPECT_TRUE(QFileInfo::exists(path("folder.png/inside")));
    // A link is replaced by the file; what it pointed to is not written through.
    ASSERT_TRUE(writeFile(path("target"), "target"));
    ASSERT_EQ(::symlink("target", QFile::encodeName(path("link.png")).constData()), 0);
    EXPECT_TRUE(write(path("link.png"), "data"));
    EXPECT_FALSE(QFileInfo(path("link.png")).isSymLink());
    EXPECT_EQ(readFile(path("link.png")), QByteArray("data"));
    EXPECT_EQ(readFile(path("target")), QByteArray("target"));
    EXPECT_EQ(entriesOf(tmp.path()).size(), 3);
}

TEST_F(AtomicFileTest, UncommittedOrUnopenedFileLeavesNothing) {
    {
        AtomicFile file(path("a.png"));
        ASSERT_TRUE(file.open());
        file.device()->write("partial");
    }
    AtomicFile never(path("b.png"));
    EXPECT_FALSE(never.commit());
    AtomicFile missingFolder(path("none/c.png"));
    EXPECT_FALSE(missingFolder.open());
    EXPECT_FALSE(missingFolder.errorString().isEmpty());
    EXPECT_TRUE(entriesOf(tmp.path()).isEmpty());
}

TEST_F(AtomicFileTest, KilledWriterLeavesNothing) {
    const pid_t child = ::fork();
    if (child == 0) {
        AtomicFile file(path("a.png"));
        if (!file.open()) ::_exit(2);
        file.device()->write(QByteArray(300000, 'k'));
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(entriesOf(tmp.path()).isEmpty()) << entriesOf(tmp.path()).join(' ').toStdString();
}

TEST_F(ModelTest, ExportThatCannotWriteAPageLeavesNoFileAndNamesIt) {
    f->book().bookTypeName = QStringLiteral("Basic");
    f->book().bookCodeFromType(f->book().bookTypeName);
    const QString doc = tmp.path() + QStringLiteral("/book.tvx");
    ASSERT_EQ(f->writeDocument(doc), 0);
    const QString outDir = tmp.path() + QStringLiteral("/out");
    QString outText, errText;
    int rc = 0;
    {
        // Enough for the small files of the opened document, not for a 300 dpi page.
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.ok());
        QTextStream out(&outText), err(&errText);
        rc = runExportCommand({doc, outDir}, out, err);
    }
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(
        errText.startsWith(QStringLiteral("cannot write ") + outDir + QStringLiteral("/cover.png")))
        << errText.toStdString();
    EXPECT_TRUE(outText.isEmpty());
    EXPECT_TRUE(entriesOf(outDir).isEmpty()) << entriesOf(outDir).join(' ').toStdString();

    // Without the limit the same export writes every page completely.
    outText.clear();
    QTextStream out(&outText), err(&errText);
    ASSERT_EQ(
        runExportCommand({doc, outDir, QStringLiteral("--dpi"), QStringLiteral("30")}, out, err),
        0);
    const QStringList files = entriesOf(outDir);
    EXPECT_EQ(files.size(), 31);
    EXPECT_FALSE(QImage(outDir + QStringLiteral("/cover.png")).isNull());
}

}  // namespace
}  // namespace tav::test
