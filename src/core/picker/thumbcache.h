#pragma once
// The folder browser's thumbnail cache: one file per folder in the work folder's "thumb",
// holding for every photo of that folder its name, size and modification time and the
// thumbnail as a JPEG of quality 80 (or the mark that no thumbnail could be made). A file that
// changed (other size or time) no longer matches its entry and is thumbnailed again.
//
// The cache files travel inside document files, so they are outside input when read: every
// count and length is checked against what remains, and a damaged file reads as empty.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tav {

struct CachedThumb {
    qint64 size = 0;
    qint64 mtimeMs = 0;
    bool failed = false;  // no thumbnail could be made of this version of the file
    QByteArray jpeg;      // quality-80 JPEG of the thumbnail (empty when failed)
};
// File name (within its folder) -> entry.
using ThumbCacheMap = QHash<QString, CachedThumb>;

// JPEG quality of cached thumbnails.
constexpr int kThumbCacheQuality = 80;

// Name of the cache file of a folder: a hash of the folder's full path in ASCII, so two
// folders of the same name never share a file and any folder name can be stored in a
// document file.
QString thumbCacheFileName(const QString& folder);

QByteArray encodeThumbCache(const ThumbCacheMap& map);
// False (and an empty map) when the bytes are not a whole, well-formed cache file.
bool decodeThumbCache(const QByteArray& bytes, ThumbCacheMap* map);
bool readThumbCache(const QString& file, ThumbCacheMap* map);
// Written atomically: a reader sees the old file or the new one, never half of either.
bool writeThumbCache(const QString& file, const ThumbCacheMap& map);

}  // namespace tav
