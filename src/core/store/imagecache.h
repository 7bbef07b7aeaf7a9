#pragma once
// The page image cache: 16 picture slots and 16 thumbnail slots (1..16) holding the pictures
// of the current page's photo items. Slots fill from 1 upwards; a count is the number of
// consecutively filled slots from slot 1.

#include <QImage>
#include <array>

#include "tavdef.h"

namespace tav {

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

    // Direct slot access, n in 1..16 (used by the page store).
    QImage& picture(int n) { return pics_[n - 1]; }
    QImage& thumbnail(int n) { return thumbs_[n - 1]; }
    const QImage& picture(int n) const { return pics_[n - 1]; }
    const QImage& thumbnail(int n) const { return thumbs_[n - 1]; }

    // Bumped on every change, so views can tell whether cached renderings are stale.
    quint64 generation() const { return generation_; }

private:
    std::array<QImage, kCacheSlots> pics_;
    std::array<QImage, kCacheSlots> thumbs_;
    quint64 generation_ = 0;
};

}  // namespace tav
