// Complete-or-nothing files: an unnamed (or temporary) file beside the final name, named when
// complete.
#include "io/atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace tav {

// The temporary file as a QIODevice: writes go through a 64 KiB buffer to the descriptor, and
// the first failing write is remembered, so that no later call can hide it.
class AtomicFile::Device : public QIODevice {
  public:
    explicit Device(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    ~Device() override { closeFd(); }
    bool isSequential() const override { return true; }

    // Writes out what is buffered; false when any write so far failed.
    bool drain() {
        if (failed_ == 0 && !buffer_.isEmpty()) {
            writeOut(buffer_.constData(), buffer_.size());
            buffer_.clear();
        }
        return failed_ == 0;
    }
    int failure() const { return failed_; }
    int fd() const { return fd_; }
    // Closes the descriptor; the error of close() (0 when it succeeded).
    int closeFd() {
        if (fd_ < 0) return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (failed_ != 0) return -1;
        if (buffer_.size() + len > kBuffer) {
            if (!drain()) return -1;
            if (len >= kBuffer) return writeOut(data, len) ? len : -1;
        }
        buffer_.append(data, len);
        return len;
    }

  private:
    static constexpr qint64 kBuffer = 64 * 1024;

    bool writeOut(const char* data, qint64 len) {
        while (len > 0) {
            const ssize_t n = ::write(fd_, data, static_cast<size_t>(len));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = n < 0 ? errno : EIO;
                return false;
            }
            data += n;
            len -= n;
        }
        return true;
    }

    int fd_;
    int failed_ = 0;
    QByteArray buffer_;
};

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

QIODevice* AtomicFile::device() {
    return device_.get();
}

QString AtomicFile::freshTemporaryName() const {
    const QFileInfo target(finalPath_);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
}

bool AtomicFile::open() {
    discard();
    error_.clear();
    // An unnamed file in the folder (O_TMPFILE) leaves nothing behind if the process is killed;
    // it gets its name only once complete. File systems without it get a named temporary file.
    const QByteArray folder = QFile::encodeName(QFileInfo(finalPath_).absolutePath());
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        device_ = std::make_unique<Device>(unnamed);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = freshTemporaryName();
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errno);
        }
        tempPath_ = candidate;
        device_ = std::make_unique<Device>(fd);
        return true;
    }
    return fail(EEXIST);
}

bool AtomicFile::nameUnnamedFile() {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(device_->fd());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = freshTemporaryName();
        const QByteArray name = QFile::encodeName(candidate);
        // AT_EMPTY_PATH needs a capability; the descriptor's /proc link works for anyone.
        if (::linkat(device_->fd(), "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ||
            (errno != EEXIST && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                                         AT_SYMLINK_FOLLOW) == 0)) {
            tempPath_ = candidate;
            return true;
        }
        if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
}

bool AtomicFile::commit() {
    if (!device_) {
        if (error_.isEmpty()) error_ = QString::fromLocal8Bit(std::strerror(EBADF));
        return false;
    }
    if (!device_->drain()) return fail(device_->failure());
    // fsync reports a write-back failure (full disk on delayed allocation, I/O error); file
    // systems without fsync answer EINVAL, which is no failure of the content.
    if (::fsync(device_->fd()) != 0 && errno != EINVAL) return fail(errno);
    if (tempPath_.isEmpty() && !nameUnnamedFile()) return false;
    if (const int err = device_->closeFd()) return fail(err);
    device_.reset();
    if (::rename(QFile::encodeName(tempPath_).constData(),
                 QFile::encodeName(finalPath_).constData()) != 0)
        return fail(errno);
    tempPath_.clear();
    syncFolderOf(finalPath_);
    return true;
}

void AtomicFile::discard() {
    device_.reset();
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
