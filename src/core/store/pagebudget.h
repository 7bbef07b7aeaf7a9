#pragma once
// The memory budget of one page load: the pixels its pictures and thumbnails may hold
// together, so that a document of a few kilobytes whose bitmap headers announce huge pictures
// cannot make a page load take gigabytes. A picture is checked against what is left before
// any pixel memory exists for it (the bitmap reader refuses a header that announces more).
//
// Derivation. Photos are held at reduced resolution: JPEG photos enter the page image cache
// as previews decoded at 1/2 to 1/8 of their stored copy, stored copies are halved above 4096
// pixels of width + height, and thumbnails are at most a fifth of the page width in pixels.
// The budget gives each of the 16 picture slots a whole stored picture at the halving
// threshold, 2048 x 2048 pixels (the largest picture whose width + height is 4096), held at
// full size: 16 x 2048 x 2048 = 64 Mi pixels, 192 MiB in the 24-bit layout of page pictures.
// A page of 16 JPEG photos needs about a twentieth of that (previews of at most 256 x 256 of
// a stored copy at the threshold, thumbnails of at most 404 x 404), so bitmap images held at
// their own size have a generous margin. A single thumbnail may hold at most the pixels of a
// square twice a fifth of the widest page (808 x 808); thumbnails are never full-size
// pictures.

#include <QtGlobal>
#include <algorithm>

#include "imaging/bmp.h"
#include "store/imagecache.h"
#include "tavdef.h"

namespace tav {

constexpr qint64 kBudgetPictureSide = kJpegFullLimit / 2;  // 2048
constexpr qint64 kPageLoadPixelBudget =
    kCacheSlots * kBudgetPictureSide * kBudgetPictureSide;  // 64 Mi pixels
constexpr qint64 kWidestPageUnits = 2020;  // "Grand" and "ピクノート L"; units used as pixels
constexpr qint64 kMaxThumbnailPixels = (2 * kWidestPageUnits / 5) * (2 * kWidestPageUnits / 5);
// A bitmap larger than a whole page load may hold is refused wherever it is read.
static_assert(kMaxBmpPixels == kPageLoadPixelBudget);

// What is left of the budget while a page loads its pictures and thumbnails.
class PageLoadBudget {
  public:
    explicit PageLoadBudget(qint64 total = kPageLoadPixelBudget) : left_(total) {}
    // Most pixels the next picture (or thumbnail) may have.
    qint64 allowance(bool thumbnail) const {
        return thumbnail ? std::min(left_, kMaxThumbnailPixels) : left_;
    }
    // Charges a loaded picture of w x h pixels; false (nothing charged) when it exceeds the
    // allowance.
    bool charge(bool thumbnail, qint64 w, qint64 h) {
        const qint64 px = w * h;
        if (px > allowance(thumbnail)) return false;
        left_ -= px;
        return true;
    }
    qint64 left() const { return left_; }

    // What is left beside the pictures and thumbnails the cache holds now, less `reserve`
    // pixels for every empty picture slot: a photo placed on the page must leave the page
    // loadable, also when the pairs still to come are placeholders of reserve pixels.
    static PageLoadBudget besides(const PageImageCache& cache, qint64 reserve) {
        PageLoadBudget b;
        for (int n = 1; n <= kCacheSlots; ++n) {
            if (cache.picture(n).isNull()) b.left_ -= reserve;
            for (const QImage* img : {&cache.picture(n), &cache.thumbnail(n)})
                b.left_ -= qint64(img->width()) * img->height();
        }
        b.left_ = std::max<qint64>(b.left_, 0);
        return b;
    }

  private:
    qint64 left_;
};

}  // namespace tav
