#pragma once
// A file that appears under its final name only when it is complete: the content goes to a
// fresh unnamed file in the same folder (O_TMPFILE; a named temporary file where the file
// system lacks it), which is flushed to disk, given a temporary name, closed with its error
// checked and then renamed over the final name. A failure at any step removes the temporary
// file and leaves whatever was under the final name untouched, and a killed process leaves no
// unnamed file behind, so an interrupted or failed export never leaves a truncated file.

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

    // Creates the unnamed file in the final name's folder (mode 0666 less the umask), or the
    // temporary file ".<name>.<random>.part" there (never through a symbolic link). False when
    // it cannot be created.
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
    // The temporary name while there is one (empty while the file is unnamed).
    const QString& temporaryPath() const { return tempPath_; }
    // Why the last open() or commit() failed (the system's text), empty after success.
    const QString& errorString() const { return error_; }

  private:
    bool fail(int err);
    QString freshTemporaryName() const;
    bool nameUnnamedFile();

    QString finalPath_;
    QString tempPath_;
    QString error_;
    class Device;
    std::unique_ptr<Device> device_;
};

}  // namespace tav
