// Page store: each page index in its own folder of the work folder. (Being written.)
#include "document/form2.h"

namespace tav {

QString TForm2::pageFolderPath(int kind) const {
    QString parent = kind == -1 ? workFolder : workFolder + QLatin1Char('/') + QLatin1String(kUndoFolder);
    return parent + QLatin1Char('/') + QString::number(currentPage);
}

bool TForm2::PbfSave(int) {
    pageStoreBusy = false;
    return false;
}
bool TForm2::PbfLoad(int) { return false; }
void TForm2::ListFilesDeleteWork(const QString&) {}
void TForm2::deleteTmpFolder() {}
void TForm2::deleteUndoFolder() { undoKind = 0; }
int TForm2::cacheWidth(int n) const { return cache.imageDrawing(n, false).width(); }
int TForm2::cacheHeight(int n) const { return cache.imageDrawing(n, false).height(); }

}  // namespace tav
