#include "print/bookpdf.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "io/atomicfile.h"
#include "render/pagerenderer.h"
#include "tavdef.h"

namespace tav {

QString bookPdfPageName(int n) {
    return n == 0 ? QStringLiteral("cover")
                  : QStringLiteral("page%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool forEachBookPage(TForm2& f, const std::function<bool(const BookPage&)>& visit,
                     const std::function<void(const BookPage&)>& before) {
    int loaded = -1;
    for (int n = 0; n <= 2 * f.book().sheetCount; ++n) {
        const int side = n == 0 ? kSideNone : n % 2 ? kSideRight : kSideLeft;
        const BookPage page{n, n == 0 ? 0 : n / 2 + 1, side};
        if (before) before(page);
        if (page.pageIndex != loaded) {
            f.switchToPage(page.pageIndex, kSideKeep, TForm2::kDiscardPage);
            f.notSelect();
            loaded = page.pageIndex;
        }
        if (!visit(page)) return false;
    }
    return true;
}

bool writeBookPdf(TForm2& f, QIODevice* device, int dpi, const QString& title,
                  const BookPdfHooks& hooks) {
    auto fail = [&](const QString& reason) {
        if (hooks.failed) hooks.failed(reason);
        return false;
    };
    if (!device || dpi <= 0) return fail(QStringLiteral("cannot start the PDF"));
    QPdfWriter writer(device);
    writer.setResolution(dpi);
    writer.setTitle(title);
    writer.setCreator(kAppTitle);
    PageRenderer r(f);
    QPainter p;
    const double scale = dpi / 254.0;

    // One PDF page of the current page index's side `side`, at the page's own size.
    auto addPage = [&](int side, int bookPage) {
        BookState& b = f.book();
        b.pageSide = side;
        b.setTavType();
        const QPageSize size(QSizeF(b.pageWidth / 10.0, b.pageHeight / 10.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        // A page size set while painting applies from the next page on.
        if (!size.isValid() ||
            !writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF())))
            return fail(bookPdfPageName(bookPage) + QStringLiteral(": invalid page size"));
        if (!p.isActive()) {
            if (!p.begin(&writer)) return fail(QStringLiteral("cannot start the PDF"));
            PageRenderer::PrepareTargetPainter(p);
        } else if (!writer.newPage()) {
            return fail(bookPdfPageName(bookPage) + QStringLiteral(": cannot start the page"));
        }
        // Without a printer the sheet is the page itself.
        const QSize px(writer.width(), writer.height());
        r.setTarget(RenderTarget::printDevice(writer, scale, scale, px));
        r.DrawItems(p, dtPrintBitmap);
        r.setTarget(RenderTarget());
        return true;
    };
    const bool ok = forEachBookPage(
        f,
        [&](const BookPage& page) {
            if (!addPage(page.side, page.number)) return false;
            if (hooks.pageDone) hooks.pageDone(page.number);
            return true;
        },
        [&](const BookPage& page) {
            if (hooks.beforePage) hooks.beforePage(page.number);
        });
    if (!p.isActive()) return false;
    if (!p.end()) return ok ? fail(QStringLiteral("cannot finish the PDF")) : false;
    return ok;
}

bool exportBookPdf(TForm2& f, const QString& path, int dpi, UserFeedback& fb) {
    BookState& b = f.book();
    const int page = b.currentPage, side = b.pageSide;
    // The pages are read from the work folder: the page being edited goes there first. A
    // page that cannot be saved would be exported without its latest edits: refuse.
    if (!f.PbfSave(kPageFolder)) {
        fb.errorBox(kPdfExportFailedText);
        return false;
    }
    fb.hourglass(true);
    fb.setBusyText(QStringLiteral("PDF作成中..."));
    fb.busyOn();
    fb.progressStart(2 * b.sheetCount);
    bool ok = false;
    {
        AtomicFile file(path);
        if (file.open()) {
            BookPdfHooks hooks;
            hooks.pageDone = [&fb](int) { fb.progressStep(); };
            const QString doc = f.document().documentPath;
            const QString title = doc.isEmpty() ? kAppTitle : QFileInfo(doc).completeBaseName();
            ok = writeBookPdf(f, file.device(), dpi, title, hooks) && file.commit();
        }
    }  // an uncommitted file is removed here
    // Back to the page the user was on, as it was saved above.
    f.switchToPage(page, side, TForm2::kDiscardPage);
    fb.progressHide();
    fb.busyOff();
    fb.hourglass(false);
    if (!ok) fb.errorBox(kPdfExportFailedText);
    return ok;
}

}  // namespace tav
