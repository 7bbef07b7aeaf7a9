#include "io/rawfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tav::raw {

namespace {
constexpr std::int64_t kCopyChunk = 4 << 20;  // largest chunk of a copy through memory
}

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = o.release();
    }
    return *this;
}

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Fd::close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

Fd openFolder(const QString& path) {
    return Fd(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Fd openOrMakeSubfolder(int parentFd, const QByteArray& name) {
    if (::mkdirat(parentFd, name.constData(), 0755) != 0 && errno != EEXIST) return Fd();
    return Fd(
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool writeAll(int fd, const void* data, std::int64_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, static_cast<size_t>(std::min<std::int64_t>(n, kCopyChunk)));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        p += w;
        n -= w;
    }
    return true;
}

bool preadAll(int fd, void* data, std::int64_t n, std::int64_t offset) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, static_cast<size_t>(std::min<std::int64_t>(n, kCopyChunk)),
                            static_cast<off_t>(offset));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;  // end of file
        p += r;
        n -= r;
        offset += r;
    }
    return true;
}

bool readAll(int fd, void* data, std::int64_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t r = ::read(fd, p, static_cast<size_t>(std::min<std::int64_t>(n, kCopyChunk)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;  // end of file
        p += r;
        n -= r;
    }
    return true;
}

Fd openForReading(const QString& path) {
    return Fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
}

// Copies through a user buffer, with each chunk placed in the buffer so that both kernel
// copies (file to buffer, buffer to file) see source and destination at the same offset within
// a page; only the user-space move in between handles a differing alignment. Copies between
// page-misaligned offsets are otherwise markedly slower (the document's entries start at
// arbitrary offsets). Measured on page-cached data this beats copy_file_range's splice, which
// pays per page for the misaligned source.
static bool copyByBuffer(int in, std::int64_t* inOffset, int out, std::int64_t n,
                         std::vector<char>& buffer) {
    if (n <= 0) return true;
    constexpr std::int64_t kPage = 4096;
    const std::int64_t chunk = std::min<std::int64_t>(n, kCopyChunk);
    const size_t need = static_cast<size_t>(chunk + 3 * kPage);
    if (buffer.size() < need) buffer.resize(need);
    char* base = buffer.data();
    base += (kPage - reinterpret_cast<std::uintptr_t>(base) % kPage) % kPage;  // page-aligned
    // Positions matter only for the alignment; a stream without one counts as aligned.
    std::int64_t inPos = inOffset ? *inOffset : std::max<std::int64_t>(0, ::lseek(in, 0, SEEK_CUR));
    std::int64_t outPos = std::max<std::int64_t>(0, ::lseek(out, 0, SEEK_CUR));
    while (n > 0) {
        const std::int64_t len = std::min<std::int64_t>(n, chunk);
        char* readAt = base + (inPos % kPage);
        std::int64_t got = 0;
        while (got < len) {
            ssize_t r = inOffset ? ::pread(in, readAt + got, static_cast<size_t>(len - got),
                                           static_cast<off_t>(inPos + got))
                                 : ::read(in, readAt + got, static_cast<size_t>(len - got));
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (r == 0) return false;  // source ended early
            got += r;
        }
        char* writeFrom = readAt;
        if (outPos % kPage != inPos % kPage) {
            writeFrom = base + (outPos % kPage);
            std::memmove(writeFrom, readAt, static_cast<size_t>(len));
        }
        if (!writeAll(out, writeFrom, len)) return false;
        inPos += len;
        outPos += len;
        n -= len;
    }
    if (inOffset) *inOffset = inPos;
    return true;
}

bool copyBytes(int in, std::int64_t* inOffset, int out, std::int64_t n, std::vector<char>& buffer) {
    return copyByBuffer(in, inOffset, out, n, buffer);
}

int copyFileExclusive(const QString& source, const QString& target) {
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return errno ? errno : EIO;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return errno ? errno : EIO;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    const QByteArray t = native(target);
    Fd out(::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid()) return errno ? errno : EIO;
    std::vector<char> buffer;
    bool ok = copyBytes(in.get(), nullptr, out.get(), st.st_size, buffer);
    int err = ok ? 0 : (errno ? errno : EIO);
    if (!out.close() && ok) {
        ok = false;
        err = errno ? errno : EIO;
    }
    if (!ok) {
        ::unlink(t.constData());
        return err;
    }
    return 0;
}

bool syncFd(int fd) {
    if (::fsync(fd) == 0) return true;
    // Devices and some special files cannot be synced; that is not a write failure.
    return errno == EINVAL || errno == EROFS;
}

bool syncParentFolder(const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    Fd d(::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!d.valid()) return false;
    return syncFd(d.get());
}

bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = native(from), t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: check, then rename (not atomic, but the
    // targets are files of a single user).
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

}  // namespace tav::raw
