#pragma once
// PhotoLibrary: the photo list of the document (one entry per photo in the store "img") and
// where the photo picker and the design screen's photo strip stand in it.

#include <QString>

#include "store/photolist.h"

namespace tav {

// Kinds of a photo file by its name: not a photo, a JPEG file, a bitmap file.
enum PhotoFileKind : int { kFileOther = 0, kFileJpeg = 1, kFileBitmap = 2 };

class PhotoLibrary {
  public:
    TInfos photoList;
    bool hasMMX = false;
    int pickerColumns = 4;  // photo picker grid
    int pickerCol = 0, pickerRow = 0;
    int pickerRowCount = 0;
    int photoStripRow = -1;  // DG.Row: current row of the design screen's photo strip
    int photoStripRowCount = 0;

    int gaCount() const { return static_cast<int>(photoList.size()); }
    // A PhotoFileKind value by the file name's extension (".jpg" or ".bmp", any case).
    static int fileKindOf(const QString& path);
};

}  // namespace tav
