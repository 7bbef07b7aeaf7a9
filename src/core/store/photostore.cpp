// Photo list and photo store "img", and photo items. (Being written.)
#include "document/form2.h"

namespace tav {

QString TForm2::photoStorePath() const { return workFolder + QLatin1Char('/') + QLatin1String(kPhotoStoreFolder); }
void TForm2::addImg(int, int) {}
bool TForm2::FileExtSub(const QString&, int) { return false; }
void TForm2::infosLoad() { photoList.clear(); }
void TForm2::gaDelete() {}
void TForm2::refreshPhotoStrip() { photoStripRowCount = gaCount(); }
int TForm2::fileKindOf(const QString& path) {
    QString up = path.toUpper();
    if (up.endsWith(QLatin1String(".JPG"))) return 1;
    if (up.endsWith(QLatin1String(".BMP"))) return 2;
    return 0;
}

}  // namespace tav
