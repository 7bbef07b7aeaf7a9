#pragma once
// The book's photo list: one entry per photo in the photo store "img".

#include <QString>
#include <vector>

namespace tav {

struct TThumbnailInfo {
    QString caption;  // "写真" for a JPEG photo, "画像" for a bitmap image
    bool isBitmap = false;
    int width = 0;  // pixel size of the picture as decoded when it was added
    int height = 0;
};

using TInfos = std::vector<TThumbnailInfo>;

}  // namespace tav
