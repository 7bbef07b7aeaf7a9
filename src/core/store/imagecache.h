#pragma once
// The page image cache: 16 picture slots and 16 thumbnail slots (1..16) holding the pictures
// of the current page's photo items. Slots fill from 1 upwards; a count is the number of
// consecutively filled slots from slot 1.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

#include "tavdef.h"

namespace tav {

// What the file system says about a file's content: device, inode, size and modification
// time. While a file's stamp is unchanged, it still holds the bytes recorded for it.
struct FileStamp {
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 size = -1;  // -1: no such regular file
    qint64 mtimeNs = 0;
    bool valid() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

// Remembers which bitmap files of the work folder hold the encoding of which picture, by the
// picture's QImage::cacheKey (which changes whenever the pixels can have changed). The page
// store uses it to skip encoding a picture that a file already holds, and to hard-link that
// file instead of writing the same bytes again. A file with more than one name is never
// written into (its name is removed and the file made anew), so linked names never alias a
// file that changes later.
class BitmapFileLedger {
  public:
    void note(const QString& path, qint64 key, const FileStamp& stamp);
    void forget(const QString& path);
    // Forgets every file in folder and below it (folder without trailing separator).
    void forgetUnder(const QString& folder);
    void clear();
    // Key recorded for path (0 when none) and the stamp it was recorded with.
    qint64 keyOf(const QString& path, FileStamp* stamp = nullptr) const;
    // Every path recorded with key.
    QStringList pathsWith(qint64 key) const;
    int size() const { return static_cast<int>(byPath_.size()); }

    // Files kept by their bytes rather than by a picture (the item files): path holds bytes
    // while its stamp is unchanged. Forgotten with the bitmaps (forget, forgetUnder, clear).
    void noteContent(const QString& path, const QByteArray& bytes, const FileStamp& stamp);
    // Whether path was recorded with exactly these bytes; *stamp receives the stamp it was
    // recorded with.
    bool recordedWith(const QString& path, const QByteArray& bytes, FileStamp* stamp) const;

  private:
    struct Entry {
        qint64 key = 0;
        FileStamp stamp;
    };
    struct Content {
        QByteArray bytes;
        FileStamp stamp;
    };
    QHash<QString, Entry> byPath_;
    QMultiHash<qint64, QString> byKey_;
    QHash<QString, Content> contents_;
};

class PageImageCache {
  public:
    // Copy into the first empty picture slot (imageCount() + 1); nothing when all are filled.
    void addImage(const QImage& picture);
    void THaddImage(const QImage& thumbnail);
    // Empty picture / thumbnail slot n (1..16; other values do nothing).
    void delImage(int n);
    void THdelImage(int n);
    int imageCount() const;
    int THimageCount() const;
    // Picture of slot n; slot 1 for n outside 2..16. With thumb: thumbnail slot n, slot 1 for
    // n outside 1..16.
    const QImage& imageDrawing(int n, bool thumb) const;
    // Remove slot n and move the slots above it down by one (pictures and thumbnails).
    void imgPopPush(int n);
    // Empty all 32 slots.
    void clear();

    // Put a picture / thumbnail into slot n (1..16; other values do nothing).
    void setPicture(int n, const QImage& picture);
    void setThumbnail(int n, const QImage& thumbnail);

    // Direct slot access, n in 1..16 (used by the page store).
    QImage& picture(int n) { return pics_[n - 1]; }
    QImage& thumbnail(int n) { return thumbs_[n - 1]; }
    const QImage& picture(int n) const { return pics_[n - 1]; }
    const QImage& thumbnail(int n) const { return thumbs_[n - 1]; }

    // Bumped on every change, so views can tell whether cached renderings are stale.
    quint64 generation() const { return generation_; }

    // Which files hold which pictures (kept by the page store).
    BitmapFileLedger& files() { return files_; }
    const BitmapFileLedger& files() const { return files_; }

  private:
    std::array<QImage, kCacheSlots> pics_;
    std::array<QImage, kCacheSlots> thumbs_;
    quint64 generation_ = 0;
    BitmapFileLedger files_;
};

}  // namespace tav
