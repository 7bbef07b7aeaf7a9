#include "print/modelprintsource.h"

#include <QFileInfo>
#include <QPainter>
#include <utility>

#include "document/form2.h"
#include "render/pagerenderer.h"

namespace tav {

ModelPrintSource::ModelPrintSource(TForm2& f_, PageRenderer& r_) : f(f_), r(r_) {}

PrintPageRequest ModelPrintSource::currentPage() {
    BookState& b = f.book();
    b.setTavType();
    return {b.bookTypeName, b.currentPage, b.pageSide, b.pageWidth, b.pageHeight, QString()};
}

QImage ModelPrintSource::previewPicture(const QSize& size) {
    if (size.isEmpty()) return {};
    f.book().setTavType();
    r.PreBm = QImage(size, QImage::Format_RGB32);
    if (r.PreBm.isNull()) return {};
    r.PreBm.fill(Qt::white);
    {
        QPainter p;
        r.BeginTargetPainter(p, dtPreview);
        if (p.isActive()) {
            r.DrawItems(p, dtPreview);
            r.DrawPageFrame(p, dtPreview);
        }
    }
    return std::exchange(r.PreBm, QImage());
}

QImage ModelPrintSource::backPicture(const LeafSide& back, const QSize& size) {
    if (!back.valid) return {};
    BookState& b = f.book();
    const int page = b.currentPage, side = b.pageSide;
    f.PbfSave(-1);
    b.pageSide = back.pageSide;
    f.loadPageIndex(back.pageIndex);
    QImage img = previewPicture(size);
    b.pageSide = side;
    f.loadPageIndex(page);
    b.setTavType();
    return img;
}

bool ModelPrintSource::paintPrintPage(QImage& bitmap, double scaleX, double scaleY) {
    f.book().setTavType();
    // The renderer draws into its print bitmap: lend it the caller's picture, no copy.
    std::swap(r.printBitmap, bitmap);
    r.printScaleX = scaleX;
    r.printScaleY = scaleY;
    r.paperPx = r.printBitmap.size();
    bool drawn = false;
    {
        QPainter p;
        r.BeginTargetPainter(p, dtPrintBitmap);
        if (p.isActive()) {
            r.DrawItems(p, dtPrintBitmap);
            drawn = true;
        }
    }
    std::swap(r.printBitmap, bitmap);
    r.printBitmap = QImage();
    return drawn;
}

void ModelPrintSource::highlightPage(int pageIndex, bool on) {
    if (highlight) highlight(pageIndex, on);
}

bool ModelPrintSource::loadPageForPrint(int pageIndex, int pageSide) {
    f.book().pageSide = pageSide;
    const bool read = f.loadPageIndex(pageIndex);
    f.notSelect();
    f.book().setTavType();
    // A page never saved has no item file and prints empty; an item file that cannot be read
    // is a failure of that page.
    const QString itemFile = f.pageFolderPath(-1) + QLatin1Char('/') + QLatin1String(kItemFileName);
    return read || !QFileInfo::exists(itemFile);
}

void ModelPrintSource::reloadCurrentPage() {
    f.loadPageIndex(f.book().currentPage);
}

}  // namespace tav
