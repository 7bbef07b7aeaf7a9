#include "imaging/downscale.h"

namespace tav {

void downscaleBitmap(QImage& image, int limit, bool fast) {
    if (image.width() == 0 || image.height() == 0) return;
    const int longer = image.width() > image.height() ? image.width() : image.height();
    const float scale = static_cast<float>(limit) / static_cast<float>(longer);
    if (scale >= 1.0f) return;
    const int w = static_cast<int>(image.width() * scale);
    const int h = static_cast<int>(image.height() * scale);
    image = image.scaled(w, h, Qt::IgnoreAspectRatio,
                         fast ? Qt::FastTransformation : Qt::SmoothTransformation);
}

}  // namespace tav
