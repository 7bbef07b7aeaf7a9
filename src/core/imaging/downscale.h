#pragma once
// Shrinking of pictures and thumbnails.

#include <QImage>

namespace tav {

// Shrinks in place so that the longer side does not exceed limit pixels: scale = limit /
// longer side in single precision; nothing when either side is 0 or scale >= 1. New sides
// are truncated. fast: nearest neighbour; otherwise a smoothing (area-averaging) resample.
void downscaleBitmap(QImage& image, int limit, bool fast);

}  // namespace tav
