// Marked private work folders of the headless commands and the removal of abandoned ones.
#include "headless/stalework.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>

namespace tav {

namespace {

const QString kPrefix = QStringLiteral("tav-headless-");

QString baseOrTemp(const QString& base) {
    return base.isEmpty() ? QDir::tempPath() : base;
}

// Whether process pid exists at all (a process of another user counts).
bool processExists(long long pid) {
    if (pid <= 0 || pid > 0x7FFFFFFF) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

long long processStartTime(long long pid) {
    if (pid <= 0) return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.read(4096);
    // "pid (comm) state ppid ...": comm may hold spaces and parentheses, so the fields are
    // counted from the last ')'. The start time is field 22, the 20th after comm.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20) return -1;
    bool ok = false;
    const long long start = fields[19].toLongLong(&ok);
    return ok ? start : -1;
}

QString headlessFolderPrefix() {
    const long long pid = QCoreApplication::applicationPid();
    return kPrefix + QString::number(pid) + QLatin1Char('-') +
           QString::number(processStartTime(pid)) + QLatin1Char('-');
}

std::unique_ptr<QTemporaryDir> makeHeadlessWorkFolder(const QString& base) {
    return std::make_unique<QTemporaryDir>(baseOrTemp(base) + QLatin1Char('/') +
                                           headlessFolderPrefix() + QStringLiteral("XXXXXX"));
}

int removeStaleHeadlessFolders(const QString& base) {
    // Without a readable /proc the owners cannot be told apart from strangers: touch nothing.
    if (processStartTime(QCoreApplication::applicationPid()) < 0) return 0;
    static const QRegularExpression kMarked(
        QStringLiteral("^tav-headless-([0-9]{1,10})-([0-9]{1,20})-[A-Za-z0-9]{6}$"));
    const QDir dir(baseOrTemp(base));
    int removed = 0;
    const QStringList names =
        dir.entryList({kPrefix + QLatin1Char('*')},
                      QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = kMarked.match(name);
        if (!m.hasMatch()) continue;
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const long long pid = m.captured(1).toLongLong();
        const long long start = m.captured(2).toLongLong();
        if (processExists(pid)) {
            const long long now = processStartTime(pid);
            // The same process, or one whose start cannot be read: still in use.
            if (now < 0 || now == start) continue;
        }
        if (QDir(path).removeRecursively()) ++removed;
    }
    return removed;
}

}  // namespace tav
