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
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::white);
    r.setTarget(RenderTarget::preview(picture));
    {
        QPainter p;
        r.BeginTargetPainter(p, dtPreview);
        if (p.isActive()) {
            r.DrawItems(p, dtPreview);
            r.DrawPageFrame(p, dtPreview);
        }
    }
    r.setTarget(RenderTarget{});
    return picture;
}

QImage ModelPrintSource::backPicture(const LeafSide& back, const QSize& size) {
    if (!back.valid) return {};
    BookState& b = f.book();
    const int page = b.currentPage, side = b.pageSide;
    // A page that cannot be saved stays current: no back side then, and nothing is reloaded.
    // (A back page never stored loads empty, and is drawn so.)
    f.switchToPage(back.pageIndex, back.pageSide, TForm2::kSavePage);
    if (f.book().currentPage != back.pageIndex) return {};
    QImage img = previewPicture(size);
    f.switchToPage(page, side, TForm2::kDiscardPage);
    return img;
}

bool ModelPrintSource::paintPrintPage(QImage& bitmap, double scaleX, double scaleY) {
    f.book().setTavType();
    // The renderer draws straight into the caller's picture.
    r.setTarget(RenderTarget::printBitmap(bitmap, scaleX, scaleY, bitmap.size()));
    bool drawn = false;
    {
        QPainter p;
        r.BeginTargetPainter(p, dtPrintBitmap);
        if (p.isActive()) {
            r.DrawItems(p, dtPrintBitmap);
            drawn = true;
        }
    }
    r.setTarget(RenderTarget{});
    return drawn;
}

void ModelPrintSource::highlightPage(int pageIndex, bool on) {
    if (highlight) highlight(pageIndex, on);
}

bool ModelPrintSource::loadPageForPrint(int pageIndex, int pageSide) {
    const bool read = f.switchToPage(pageIndex, pageSide, TForm2::kDiscardPage);
    f.notSelect();
    // A page never saved has no item file and prints empty; an item file that cannot be read
    // is a failure of that page.
    return read || !QFileInfo::exists(f.layout().itemFile(pageIndex));
}

void ModelPrintSource::reloadCurrentPage() {
    f.switchToPage(f.book().currentPage, kSideKeep, TForm2::kDiscardPage);
}

}  // namespace tav
