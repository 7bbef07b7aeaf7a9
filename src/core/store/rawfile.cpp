/*
 * Moves bytes and names between files with direct Linux calls, holding descriptors in the owning
 * Fd. A whole-file copy opens both ends, then lets the kernel move the data, and falls back to a
 * read and write loop where the kernel refuses. The transfer loops carry on after short counts and
 * interrupted calls, so true means the full length was moved. Failure shows as false, an invalid
 * Fd or, for the whole-file copy, an errno value.
 */
#include "store/rawfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav::raw {

namespace {
constexpr std::int64_t kCopyChunk = 1 << 20;  // largest buffer of the read/write fallback
}

// Closes the descriptor held so far before taking over the other one. Without the self test,
// assigning an Fd to itself would close the descriptor it is meant to keep.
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
    // Cleared whatever the result, since Linux frees the number even when close fails, and a
    // second close could hit a file opened since.
    fd_ = -1;
    return rc == 0;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

Fd openFolder(const QString& path) {
    return Fd(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Fd openOrMakeSubfolder(int parentFd, const QByteArray& name) {
    // EEXIST also comes back when the name is a plain file or a link; the flags of the openat
    // below refuse both.
    if (::mkdirat(parentFd, name.constData(), 0755) != 0 && errno != EEXIST) return Fd();
    return Fd(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// For n = 2500000 the requests are at most 1048576, 1048576 and 402848 bytes; a short write only
// adds rounds.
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

// With inOffset the reads leave the descriptor's own position alone; with null they start at that
// position and move it.
static bool copyByBuffer(int in, std::int64_t* inOffset, int out, std::int64_t n,
                         std::vector<char>& buffer) {
    if (n <= 0) return true;
    const std::int64_t want = std::min<std::int64_t>(n, kCopyChunk);
    if (static_cast<std::int64_t>(buffer.size()) < want) buffer.resize(static_cast<size_t>(want));
    while (n > 0) {
        const size_t len = static_cast<size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(buffer.size())));
        ssize_t r = inOffset ? ::pread(in, buffer.data(), len, static_cast<off_t>(*inOffset))
                             : ::read(in, buffer.data(), len);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;
        if (!writeAll(out, buffer.data(), r)) return false;
        // Advanced only after the chunk is written, so after a failure it still marks the end of
        // the last complete chunk.
        if (inOffset) *inOffset += r;
        n -= r;
    }
    return true;
}

bool copyBytes(int in, std::int64_t* inOffset, int out, std::int64_t n,
               std::vector<char>& buffer) {
    while (n > 0) {
        off_t off = inOffset ? static_cast<off_t>(*inOffset) : 0;
        const size_t len = static_cast<size_t>(std::min<std::int64_t>(n, std::int64_t(1) << 30));
        ssize_t c = ::copy_file_range(in, inOffset ? &off : nullptr, out, nullptr, len, 0);
        if (c < 0) {
            if (errno == EINTR) continue;
            // Not supported between these files (other file system, special file, old
            // kernel): copy the rest through the buffer.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EBADF || errno == ETXTBSY || errno == EPERM)
                return copyByBuffer(in, inOffset, out, n, buffer);
            return false;
        }
        if (c == 0) return false;  // source ended early
        if (inOffset) *inOffset = off;
        // The count and the source position advance together, so a fallback in a later round
        // copies just the remainder.
        n -= c;
    }
    return true;
}

int copyFileExclusive(const QString& source, const QString& target) {
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return errno ? errno : EIO;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return errno ? errno : EIO;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    const QByteArray t = native(target);
    // O_EXCL makes an existing target fail with EEXIST, untouched; the unlink below therefore only
    // removes a file created here.
    Fd out(::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid()) return errno ? errno : EIO;
    std::vector<char> buffer;
    bool ok = copyBytes(in.get(), nullptr, out.get(), st.st_size, buffer);
    int err = ok ? 0 : (errno ? errno : EIO);
    // close can report a late write error, so it counts as a failed copy. It runs after a failed
    // copy too, but the first error is kept.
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

// A new or renamed entry is durable only once its folder is synced: for /a/b/c.jpg this syncs
// /a/b.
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
    // lstat does not follow links, so a dangling link at the target also counts as taken.
    if (::lstat(t.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

}  // namespace tav::raw
