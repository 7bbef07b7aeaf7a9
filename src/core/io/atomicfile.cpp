// Complete-or-nothing files: a temporary file beside the final name, renamed when complete.
#include "io/atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace tav {

namespace {

// fsync of the folder that holds `path`, so that the rename itself survives a power loss.
void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(const QString& finalPath) : finalPath_(finalPath) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open() {
    discard();
    error_.clear();
    const QFileInfo target(finalPath_);
    const QString stem =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = stem +
                                  QString::number(QRandomGenerator::global()->generate(), 36) +
                                  QStringLiteral(".part");
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errno);
        }
        fd_ = fd;
        tempPath_ = candidate;
        if (!file_.open(fd_, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return fail(EIO);
        return true;
    }
    return fail(EEXIST);
}

bool AtomicFile::commit() {
    if (fd_ < 0) {
        if (error_.isEmpty()) error_ = QString::fromLocal8Bit(std::strerror(EBADF));
        return false;
    }
    // QFile buffers: a failed write may only be seen when the buffer is flushed.
    if (!file_.flush() || file_.error() != QFileDevice::NoError) {
        const QString why = file_.errorString();
        fail(EIO);
        error_ = why;
        return false;
    }
    file_.close();
    // fsync reports a write-back failure (full disk on delayed allocation, I/O error); file
    // systems without fsync answer EINVAL, which is no failure of the content.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);
    if (::rename(QFile::encodeName(tempPath_).constData(),
                 QFile::encodeName(finalPath_).constData()) != 0)
        return fail(errno);
    tempPath_.clear();
    syncFolderOf(finalPath_);
    return true;
}

void AtomicFile::discard() {
    if (file_.isOpen()) file_.close();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
}

bool AtomicFile::fail(int err) {
    error_ = QString::fromLocal8Bit(std::strerror(err));
    discard();
    return false;
}

}  // namespace tav
