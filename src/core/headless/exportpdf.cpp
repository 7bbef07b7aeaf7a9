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

#include "document/form2.h"
#include "headless/exportcommand.h"
#include "headless/privatedocument.h"
#include "io/atomicfile.h"
#include "print/bookpdf.h"

namespace tav {

namespace {

void usage(QTextStream& err) {
    err << "usage: tav-editor --export-pdf DOCUMENT.tvx OUT.pdf [--dpi N]\n";
}

}  // namespace

int runExportPdfCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    ExportArgs a;
    if (const int bad = readExportArgs(args, a, err, usage)) return bad;
    const QStringList& positional = a.positional;
    const int dpi = a.dpi;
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
    // What loading or drawing a page would have shown is reported under that page's name.
    qsizetype seen = 0;
    BookPdfHooks hooks;
    hooks.beforePage = [&](int) { seen = doc.fb.messages().size(); };
    hooks.pageDone = [&](int bookPage) {
        const QStringList msgs = doc.fb.messages();
        for (qsizetype i = seen; i < msgs.size(); ++i)
            err << bookPdfPageName(bookPage) << ": " << msgs[i] << "\n";
    };
    hooks.failed = [&](const QString& reason) { err << reason << "\n"; };
    const bool ok =
        writeBookPdf(f, file.device(), dpi, QFileInfo(docPath).completeBaseName(), hooks);
    if (!ok) return 1;  // the temporary file goes with `file`
    if (!file.commit()) return cannotWrite();
    out << outPath << "\n";
    return 0;
}

}  // namespace tav
