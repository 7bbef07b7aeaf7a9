// Private work folders of the headless commands: marked with their process, removed by a later
// run once that process is gone, and never anything else; documents that are not regular files
// refused at once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <thread>

#include "headless/exportcommand.h"
#include "headless/infocommand.h"
#include "headless/stalework.h"
#include "support/fixtures.h"

namespace tav::test {
namespace {

// The id of a process that has ended (forked, exited and reaped).
long long deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

QString makeFolderWithFile(const QString& path) {
    QDir().mkpath(path + QStringLiteral("/tav_backup_editor/img"));
    writeFile(path + QStringLiteral("/tav_backup_editor/img/0_.jpg"), QByteArray(100, 'x'));
    return path;
}

TEST(StaleWork, OnlyMarkedFoldersOfEndedRunsAreRemoved) {
    QTemporaryDir base;
    const QString b = base.path() + QLatin1Char('/');
    const long long self = QCoreApplication::applicationPid();
    const long long start = processStartTime(self);
    ASSERT_GT(start, 0);
    const QString dead = QStringLiteral("tav-headless-%1-%2-").arg(deadPid()).arg(start);
    const QString reused = QStringLiteral("tav-headless-%1-%2-").arg(self).arg(start + 1);

    // Outside content that a link inside a removed folder points to.
    const QString outside = makeFolderWithFile(b + QStringLiteral("outside"));
    makeFolderWithFile(b + dead + QStringLiteral("aB3dE9"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(b + dead + QStringLiteral("aB3dE9/link")).constData()),
              0);
    makeFolderWithFile(b + reused + QStringLiteral("Zz0000"));

    struct Kept {
        const char* why;
        QString name;
    };
    const std::vector<Kept> kept = {
        {"this run", makeHeadlessWorkFolder(base.path())->path().section('/', -1)},
        {"other program", QStringLiteral("tav-editor-aB3dE9")},
        {"no start time", QStringLiteral("tav-headless-%1-aB3dE9").arg(deadPid())},
        {"longer suffix", dead + QStringLiteral("aB3dE9x")},
        {"other prefix", QStringLiteral("xtav-headless-%1-%2-aB3dE9").arg(deadPid()).arg(start)},
    };
    for (const Kept& k : kept) makeFolderWithFile(b + k.name);
    // A marked name that is a plain file, and one that is a link to a folder.
    ASSERT_TRUE(writeFile(b + dead + QStringLiteral("file00"), "x"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(b + dead + QStringLiteral("link00")).constData()),
              0);
    // The folder of "this run" was made by makeHeadlessWorkFolder and removed with its
    // QTemporaryDir; make it again so that it is there to be kept.
    makeFolderWithFile(b + kept[0].name);

    EXPECT_EQ(removeStaleHeadlessFolders(base.path()), 2);
    EXPECT_FALSE(QFileInfo::exists(b + dead + QStringLiteral("aB3dE9")));
    EXPECT_FALSE(QFileInfo::exists(b + reused + QStringLiteral("Zz0000")));
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.why);
        EXPECT_TRUE(
            QFileInfo::exists(b + k.name + QStringLiteral("/tav_backup_editor/img/0_.jpg")));
    }
    EXPECT_TRUE(QFileInfo(b + dead + QStringLiteral("file00")).isFile());
    EXPECT_TRUE(QFileInfo(b + dead + QStringLiteral("link00")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/tav_backup_editor/img/0_.jpg")));
}

TEST(StaleWork, FolderNameCarriesThisProcess) {
    QTemporaryDir base;
    const auto dir = makeHeadlessWorkFolder(base.path());
    ASSERT_TRUE(dir->isValid());
    const QString name = dir->path().section('/', -1);
    EXPECT_TRUE(name.startsWith(QStringLiteral("tav-headless-%1-%2-")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(processStartTime(QCoreApplication::applicationPid()))))
        << name.toStdString();
    EXPECT_EQ(name.size(), headlessFolderPrefix().size() + 6);
    EXPECT_EQ(processStartTime(deadPid()), -1);
}

// Runs a headless command in a child process; its exit code and whether stderr holds the
// not-found message, or -1 when it did not end within 20 seconds (it is then killed).
int runInChild(bool info, const QString& doc, const QString& outDir, bool* notFound) {
    int fds[2];
    if (::pipe(fds) != 0) return -2;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int rc =
            info ? runInfoCommand({doc}, out, err) : runExportCommand({doc, outDir}, out, err);
        err.flush();
        const char found =
            errText.contains(QStringLiteral("指定されたファイルが見つかりません。ファイル名=") +
                             doc)
                ? 1
                : 0;
        [[maybe_unused]] const auto n = ::write(fds[1], &found, 1);
        ::_exit(rc);
    }
    ::close(fds[1]);
    int status = 0;
    for (int waited = 0; waited < 2000; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            char found = 0;
            *notFound = ::read(fds[0], &found, 1) == 1 && found == 1;
            ::close(fds[0]);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    return -1;
}

TEST(StaleWork, DocumentsThatAreNotRegularFilesAreRefusedAtOnce) {
    QTemporaryDir tmp;
    const QString fifo = tmp.path() + QStringLiteral("/pipe.tvx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = tmp.path() + QStringLiteral("/folder.tvx");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& doc : {fifo, folder, QStringLiteral("/dev/null")}) {
        for (bool info : {true, false}) {
            SCOPED_TRACE(doc.toStdString() + (info ? " --info" : " --export-png"));
            bool notFound = false;
            EXPECT_EQ(runInChild(info, doc, tmp.path() + QStringLiteral("/out"), &notFound), 1);
            EXPECT_TRUE(notFound);
        }
    }
    EXPECT_TRUE(QDir(tmp.path() + QStringLiteral("/out")).entryList(QDir::Files).isEmpty());
}

TEST(StaleWork, AHeadlessRunRemovesWhatAKilledRunLeft) {
    QTemporaryDir base;
    const QString left = makeFolderWithFile(
        base.path() + QStringLiteral("/tav-headless-%1-5-abcdef").arg(deadPid()));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(base.path()));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    EXPECT_EQ(runInfoCommand({base.path() + QStringLiteral("/missing.tvx")}, out, err), 1);
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    EXPECT_FALSE(QFileInfo::exists(left));
    // The run's own folder is gone too.
    EXPECT_TRUE(QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace tav::test
