#pragma once
// Thin POSIX file helpers at the bottom of the core, used by the store (document file, page
// store, photo store) and by the codecs: file descriptors that close themselves, exact reads
// and writes, copying between files in bounded chunks (so a large entry never sits in memory
// whole), creation that refuses to follow symbolic links, and the flushing that makes a
// finished file survive a power loss.

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tav::raw {

// Owns a file descriptor; -1 when empty.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset();
    // Closes and reports whether close succeeded (a late write error shows up here).
    bool close();

  private:
    int fd_ = -1;
};

// Encodes a path for the file system calls.
QByteArray native(const QString& path);

// Opens a folder (no symbolic link at the last component); invalid Fd on failure.
Fd openFolder(const QString& path);
// Opens or creates the plain folder `name` inside `parent`; a symbolic link or a file of
// that name makes it fail, so nothing is ever written through a link.
Fd openOrMakeSubfolder(int parentFd, const QByteArray& name);

// Writes all n bytes (retrying short writes and interrupted calls).
bool writeAll(int fd, const void* data, std::int64_t n);
// Reads exactly n bytes at offset; false when the file ends earlier or a read fails.
bool preadAll(int fd, void* data, std::int64_t n, std::int64_t offset);
// Reads exactly n bytes from the file position on (which advances); false when the file ends
// earlier or a read fails.
bool readAll(int fd, void* data, std::int64_t n);
// Opens a file for reading (O_CLOEXEC); invalid Fd on failure.
Fd openForReading(const QString& path);

// Copies n bytes from `in` (at *inOffset, which is advanced; nullptr: its file position) to
// `out` at its file position, through `buffer` (grown to at most 4 MiB + 12 KiB) in chunks
// placed so that the kernel copies stay page-aligned. False when fewer than n bytes could be
// copied (source ended early, read or write error).
bool copyBytes(int in, std::int64_t* inOffset, int out, std::int64_t n, std::vector<char>& buffer);

// Byte copy of a regular file to a new file that must not exist yet (O_EXCL). Returns 0 on
// success, EEXIST when the target exists, another errno value on other failures (a partial
// target is removed).
int copyFileExclusive(const QString& source, const QString& target);

// fsync of a file, and of the folder holding `path` (so a new directory entry is durable).
bool syncFd(int fd);
bool syncParentFolder(const QString& path);

// rename() that fails with EEXIST instead of replacing an existing target.
bool renameNoReplace(const QString& from, const QString& to);

}  // namespace tav::raw
