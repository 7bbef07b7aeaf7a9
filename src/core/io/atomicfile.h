#pragma once
// A file that appears under its final name only when it is complete: the content goes to a
// fresh temporary file in the same folder, which is flushed to disk, closed with its error
// checked and then renamed over the final name. A failure at any step removes the temporary
// file and leaves whatever was under the final name untouched, so an interrupted or failed
// export never leaves a truncated file behind under a name a user would open.

#include <QIODevice>
#include <QString>
#include <memory>

namespace tav {

class AtomicFile {
  public:
    explicit AtomicFile(const QString& finalPath);
    ~AtomicFile();  // an uncommitted temporary file is removed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the final name (".<name>.<random>.part", mode 0666
    // less the umask, never through a symbolic link). False when it cannot be created.
    bool open();
    // Where the content goes: valid after a successful open() until commit() or discard().
    QIODevice* device();
    // Flushes the content, syncs it to disk, closes the file (a late write error shows up
    // there), renames it to the final name and syncs the folder. False on any failure; the
    // temporary file is then gone and the final name is as it was.
    bool commit();
    // Removes the temporary file without touching the final name.
    void discard();

    const QString& finalPath() const { return finalPath_; }
    const QString& temporaryPath() const { return tempPath_; }
    // Why the last open() or commit() failed (the system's text), empty after success.
    const QString& errorString() const { return error_; }

  private:
    bool fail(int err);

    QString finalPath_;
    QString tempPath_;
    QString error_;
    class Device;
    std::unique_ptr<Device> device_;
};

}  // namespace tav
