#include "store/imagecache.h"

namespace tav {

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

int PageImageCache::imageCount() const { return filledCount(pics_); }
int PageImageCache::THimageCount() const { return filledCount(thumbs_); }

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
    pics_[kCacheSlots - 1] = QImage();
    thumbs_[kCacheSlots - 1] = QImage();
    ++generation_;
}

void PageImageCache::clear() {
    for (auto& p : pics_) p = QImage();
    for (auto& t : thumbs_) t = QImage();
    ++generation_;
}

}  // namespace tav
