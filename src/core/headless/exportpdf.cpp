// Headless PDF export: the whole book as one PDF, one PDF page per book page at that page's
// own size, in book order: the cover, then inner pages 1 to 30.
//
//   tav-editor --export-pdf DOCUMENT.tvx OUT.pdf [--dpi N]
//
// Each page is drawn by the item pass of the print page bitmap (the same drawing as printing
// and `--export-png`), but onto a QPdfWriter page whose device pixels are N dots per inch
// (default 300): shapes become vector paths, text vector glyphs with the fonts embedded,
// photos images at N dpi (Qt's PDF engine stores them as JPEG). The spine strip of an inner
// page stays white, as on the print bitmap.
//
// The document is opened into a private temporary work folder. OUT.pdf appears only when it
// is complete (AtomicFile): an unwritable name or a failed write leaves no file, or the old one
// untouched. What loading or drawing a page would have shown (a photo that cannot be read) is
// written to the error stream under that page's name, and the page is kept as printing keeps
// it. Exit codes: 0 success, 1 the document cannot be read or the file cannot be written,
// 2 bad arguments.
#include "headless/exportpdf.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "document/form2.h"
#include "headless/exportcommand.h"
#include "headless/privatedocument.h"
#include "io/atomicfile.h"
#include "render/pagerenderer.h"

namespace tav {

namespace {

void usage(QTextStream& err) {
    err << "usage: tav-editor --export-pdf DOCUMENT.tvx OUT.pdf [--dpi N]\n";
}

QString pageName(int n) {
    return n == 0 ? QStringLiteral("cover")
                  : QStringLiteral("page%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Writes the book pages of f into writer, painting with p (opened on the first page).
class PdfBookWriter {
  public:
    PdfBookWriter(PrivateDocument& doc, QPdfWriter& writer, int dpi, QTextStream& err)
        : doc_(doc), f_(doc.model()), r_(f_), writer_(writer), scale_(dpi / 254.0), err_(err) {}

    // Makes page index `page` current from the work folder, nothing selected, as a page
    // change does (a page never saved is empty). What the load would have shown is reported
    // under the book page's name.
    void load(int page, int bookPage) {
        const qsizetype before = doc_.fb.messages().size();
        f_.switchToPage(page, kSideKeep, TForm2::kDiscardPage);
        f_.notSelect();
        reportSince(before, bookPage);
    }

    // Adds one PDF page of the current page index's side `side` at the page's own size.
    bool addPage(int side, int bookPage) {
        BookState& b = f_.book();
        b.pageSide = side;
        b.setTavType();
        const QPageSize size(QSizeF(b.pageWidth / 10.0, b.pageHeight / 10.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        // A page size set while painting applies from the next page on.
        if (!size.isValid() ||
            !writer_.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()))) {
            err_ << pageName(bookPage) << ": invalid page size\n";
            return false;
        }
        if (!p_.isActive()) {
            if (!p_.begin(&writer_)) {
                err_ << "cannot start the PDF\n";
                return false;
            }
            PageRenderer::PrepareTargetPainter(p_);
        } else if (!writer_.newPage()) {
            err_ << pageName(bookPage) << ": cannot start the page\n";
            return false;
        }
        // Without a printer the sheet is the page itself.
        const QSize px(writer_.width(), writer_.height());
        const qsizetype before = doc_.fb.messages().size();
        r_.setTarget(RenderTarget::printDevice(writer_, scale_, scale_, px));
        r_.DrawItems(p_, dtPrintBitmap);
        r_.setTarget(RenderTarget());
        reportSince(before, bookPage);
        return true;
    }

    bool finish() { return p_.isActive() && p_.end(); }

  private:
    void reportSince(qsizetype before, int bookPage) {
        const QStringList msgs = doc_.fb.messages();
        for (qsizetype i = before; i < msgs.size(); ++i)
            err_ << pageName(bookPage) << ": " << msgs[i] << "\n";
    }

    PrivateDocument& doc_;
    TForm2& f_;
    PageRenderer r_;
    QPdfWriter& writer_;
    QPainter p_;
    double scale_;
    QTextStream& err_;
};

}  // namespace

int runExportPdfCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList positional;
    int dpi = kExportDefaultDpi;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--dpi") && i + 1 < args.size()) {
            if (!readDpiOption(args, i, dpi, err)) return 2;
        } else if (a.startsWith(QLatin1String("--"))) {
            usage(err);
            return 2;
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        usage(err);
        return 2;
    }
    const QString docPath = QFileInfo(positional[0]).absoluteFilePath();
    const QString outPath = QFileInfo(positional[1]).absoluteFilePath();

    PrivateDocument doc(docPath);
    if (!documentReadOrReported(doc, docPath, err)) return 1;
    TForm2& f = doc.model();

    AtomicFile file(outPath);
    auto cannotWrite = [&] {
        err << "cannot write " << outPath;
        if (!file.errorString().isEmpty()) err << ": " << file.errorString();
        err << "\n";
        return 1;
    };
    if (!file.open()) return cannotWrite();
    bool ok = true;
    {
        QPdfWriter writer(file.device());
        writer.setResolution(dpi);
        writer.setTitle(QFileInfo(docPath).completeBaseName());
        writer.setCreator(kAppTitle);
        PdfBookWriter book(doc, writer, dpi, err);
        book.load(0, 0);
        ok = book.addPage(0, 0);
        // Inner page n lies on page index n / 2 + 1: the left half for even n, the right for odd.
        int loaded = 0;
        for (int n = 1; ok && n <= 2 * f.book().sheetCount; ++n) {
            const int page = n / 2 + 1;
            if (page != loaded) {
                book.load(page, n);
                loaded = page;
            }
            ok = book.addPage(n % 2 ? 2 : 1, n);
        }
        ok = book.finish() && ok;
    }
    if (!ok) return 1;  // the temporary file goes with `file`
    if (!file.commit()) return cannotWrite();
    out << outPath << "\n";
    return 0;
}

}  // namespace tav
