/*
 * Holds a page's pictures and thumbnails in two parallel arrays of fixed size, and records what is
 * known about bitmap files by path. Slot numbers are 1-based for callers, and an accepted change
 * to the images raises the generation counter, while a rejected slot number or a full array leaves
 * it alone. The ledger keeps a path-to-key map and its key-to-paths reverse in step, with file
 * contents recorded separately; it never touches the disk itself.
 */
#include "store/imagecache.h"

#include <iterator>

namespace tav {

// Counts up to the first null image, so a gap hides what follows: with slots 1 and 3 filled the
// result is 1, and the next add goes into slot 2.
static int filledCount(const std::array<QImage, kCacheSlots>& slotArray) {
    int n = 0;
    while (n < kCacheSlots && !slotArray[n].isNull()) ++n;
    return n;
}

void PageImageCache::addImage(const QImage& picture) {
    int n = filledCount(pics_);
    if (n >= kCacheSlots) return;
    pics_[n] = picture;
    ++generation_;
}

void PageImageCache::THaddImage(const QImage& thumbnail) {
    int n = filledCount(thumbs_);
    if (n >= kCacheSlots) return;
    thumbs_[n] = thumbnail;
    ++generation_;
}

// Leaves a gap and keeps the thumbnail; imgPopPush is the call that closes the gap in both arrays.
void PageImageCache::delImage(int n) {
    if (n < 1 || n > kCacheSlots) return;
    pics_[n - 1] = QImage();
    ++generation_;
}

void PageImageCache::THdelImage(int n) {
    if (n < 1 || n > kCacheSlots) return;
    thumbs_[n - 1] = QImage();
    ++generation_;
}

int PageImageCache::imageCount() const {
    return filledCount(pics_);
}
int PageImageCache::THimageCount() const {
    return filledCount(thumbs_);
}

// An out-of-range number falls back to the first slot, so the reference is always valid, though
// the image may be null.
const QImage& PageImageCache::imageDrawing(int n, bool thumb) const {
    if (thumb) return (n >= 1 && n <= kCacheSlots) ? thumbs_[n - 1] : thumbs_[0];
    return (n >= 2 && n <= kCacheSlots) ? pics_[n - 1] : pics_[0];
}

void PageImageCache::imgPopPush(int n) {
    if (n < 1 || n > kCacheSlots) return;
    for (int s = n; s <= kCacheSlots - 1; ++s) {
        pics_[s - 1] = pics_[s];
        thumbs_[s - 1] = thumbs_[s];
    }
    // The shift leaves the last slot duplicated, so it is emptied here.
    pics_[kCacheSlots - 1] = QImage();
    thumbs_[kCacheSlots - 1] = QImage();
    ++generation_;
}

void PageImageCache::setPicture(int n, const QImage& picture) {
    if (n < 1 || n > kCacheSlots) return;
    pics_[n - 1] = picture;
    ++generation_;
}

void PageImageCache::setThumbnail(int n, const QImage& thumbnail) {
    if (n < 1 || n > kCacheSlots) return;
    thumbs_[n - 1] = thumbnail;
    ++generation_;
}

void PageImageCache::clear() {
    for (auto& p : pics_) p = QImage();
    for (auto& t : thumbs_) t = QImage();
    ++generation_;
}

}  // namespace tav

namespace tav {

void BitmapFileLedger::note(const QString& path, qint64 key, const FileStamp& stamp) {
    // Drops the old key's reverse entry, and also the recorded content, so noteContent has to come
    // after note for the same path.
    forget(path);
    if (key == 0 || !stamp.valid()) return;
    byPath_.insert(path, Entry{key, stamp});
    byKey_.insert(key, path);
}

void BitmapFileLedger::forget(const QString& path) {
    contents_.remove(path);
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return;
    byKey_.remove(it->key, path);
    byPath_.erase(it);
}

void BitmapFileLedger::forgetUnder(const QString& folder) {
    // The slash keeps folder "w/1" from matching files in "w/10".
    const QString prefix = folder + QLatin1Char('/');
    for (auto it = contents_.begin(); it != contents_.end();)
        it = it.key().startsWith(prefix) ? contents_.erase(it) : std::next(it);
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        if (it.key().startsWith(prefix)) {
            // Must precede the erase, which invalidates the iterator that supplies key and path.
            byKey_.remove(it->key, it.key());
            it = byPath_.erase(it);
        } else {
            ++it;
        }
    }
}

void BitmapFileLedger::clear() {
    byPath_.clear();
    byKey_.clear();
    contents_.clear();
}

// Returns 0 for an unknown path, which is unambiguous because note refuses key 0.
qint64 BitmapFileLedger::keyOf(const QString& path, FileStamp* stamp) const {
    auto it = byPath_.constFind(path);
    if (it == byPath_.constEnd()) return 0;
    if (stamp) *stamp = it->stamp;
    return it->key;
}

void BitmapFileLedger::noteContent(const QString& path, const QByteArray& bytes,
                                   const FileStamp& stamp) {
    if (!stamp.valid()) {
        contents_.remove(path);
        return;
    }
    contents_.insert(path, Content{bytes, stamp});
}

// The stamp is filled in only on a match.
bool BitmapFileLedger::recordedWith(const QString& path, const QByteArray& bytes,
                                    FileStamp* stamp) const {
    auto it = contents_.constFind(path);
    if (it == contents_.constEnd() || it->bytes != bytes) return false;
    if (stamp) *stamp = it->stamp;
    return true;
}

QStringList BitmapFileLedger::pathsWith(qint64 key) const {
    return byKey_.values(key);
}

}  // namespace tav
