// Headless export: every page of a document as PNG files, either as printed (the print page
// bitmap of each book page) or as the design screen shows each page index.
//
//   tav-editor --export-png DOCUMENT.tvx OUTDIR [--dpi N] [--view print|screen]
//
// --view print (default): one file per printed book page, "cover.png" for the cover and
//   "page01.png" ... "page30.png" for the inner pages, each exactly the print page bitmap of
//   that page at N dots per inch (default 300): pageWidth x pageHeight units at N / 254
//   pixels per unit, items only (no frames or guides), the spine strip of an inner page
//   white, not yet turned for the sheet.
// --view screen: one file per page index, "index00.png" ... "index16.png", the design screen
//   at the starting zoom (level 5) on a 1280 x 800 canvas, frames and guides included,
//   nothing selected.
//
// The document is opened into a private temporary work folder, so the user's own work folder
// is never touched. Only one page bitmap is held at a time. Each PNG is written to a temporary
// name in OUTDIR and renamed when complete, so an interrupted export or a full disk never leaves
// a truncated file under a page's name. Exit codes: 0 success, 1 the
// document cannot be read or a file cannot be written, 2 bad arguments.
#include "headless/exportcommand.h"

#include <QDir>
#include <QFileInfo>

#include "document/form2.h"
#include "edit/toolvalues.h"
#include "feedback/userfeedback.h"
#include "headless/privatedocument.h"
#include "io/atomicfile.h"
#include "render/pagerenderer.h"

namespace tav {

namespace {

constexpr int kDefaultDpi = 300;
constexpr int kMaxDpi = 1200;  // the biggest cover is then about 7000 x 5000 pixels (140 MB)
// PNG writer quality 80 = zlib level 1: pages are mostly flat colour, so files stay close to
// the default level's size (+15 %) while deflate takes far less of the export time.
constexpr int kPngQuality = 80;

void usage(QTextStream& err) {
    err << "usage: tav-editor --export-png DOCUMENT.tvx OUTDIR [--dpi N] [--view print|screen]\n";
}

// Makes page index `page` current with the given side and loads it from the work folder's
// page store, as a page change does: page size, empty picture cache, items and pictures,
// nothing selected. The document is only read, so the page left is not saved.
void loadPage(TForm2& f, int page, int side = kSideKeep) {
    f.switchToPage(page, side, TForm2::kDiscardPage);
    f.notSelect();
}

// Writes img as a PNG under path only once it is complete (see AtomicFile).
bool savePng(const QImage& img, const QString& path, QTextStream& out, QTextStream& err) {
    AtomicFile file(path);
    if (img.isNull() || !file.open() || !img.save(file.device(), "PNG", kPngQuality) ||
        !file.commit()) {
        err << "cannot write " << path;
        if (!file.errorString().isEmpty()) err << ": " << file.errorString();
        err << "\n";
        return false;
    }
    out << path << "\n";
    return true;
}

// The print page bitmap of the current page index and side at `scale` pixels per unit.
bool exportPrintPage(PageRenderer& r, int side, double scale, const QString& path, QTextStream& out,
                     QTextStream& err) {
    TForm2& f = r.f;
    f.book().pageSide = side;
    f.book().setTavType();
    const int w = Round(f.book().pageWidth * scale), h = Round(f.book().pageHeight * scale);
    QImage bitmap(qMax(1, w), qMax(1, h), QImage::Format_RGB32);  // one page bitmap at a time
    if (bitmap.isNull()) {
        err << "not enough memory for a " << w << " x " << h << " page\n";
        return false;
    }
    bitmap.fill(Qt::white);
    // Without a printer the sheet is the page itself; items wholly off the page are skipped.
    r.setTarget(RenderTarget::printBitmap(bitmap, scale, scale, bitmap.size()));
    {
        QPainter p;
        r.BeginTargetPainter(p, dtPrintBitmap);
        if (p.isActive()) r.DrawItems(p, dtPrintBitmap);
    }
    r.setTarget(RenderTarget());
    return savePng(bitmap, path, out, err);
}

}  // namespace

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList positional;
    int dpi = kDefaultDpi;
    bool screenView = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--dpi") && i + 1 < args.size()) {
            bool ok = false;
            dpi = args[++i].toInt(&ok);
            if (!ok || dpi < 1 || dpi > kMaxDpi) {
                err << "--dpi must be a whole number from 1 to " << kMaxDpi << "\n";
                return 2;
            }
        } else if (a == QLatin1String("--view") && i + 1 < args.size()) {
            const QString v = args[++i];
            if (v == QLatin1String("screen"))
                screenView = true;
            else if (v == QLatin1String("print"))
                screenView = false;
            else {
                err << "--view must be print or screen\n";
                return 2;
            }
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
    const QString outDir = QFileInfo(positional[1]).absoluteFilePath();
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << "\n";
        return 1;
    }

    PrivateDocument doc(docPath);
    if (!doc.ok()) {
        const QStringList msgs = doc.messages();
        if (msgs.isEmpty()) err << "cannot read " << docPath << "\n";
        for (const QString& m : msgs) err << m << "\n";
        return 1;
    }
    TForm2& f = doc.model();

    PageRenderer r(f);
    const QDir dir(outDir);
    if (screenView) {
        QImage screen;
        f.view().canvasWidth = 1280;
        f.view().canvasHeight = 800;
        f.view().zoomLevel = 5;
        f.view().scrollX = f.view().scrollY = 0;
        for (int page = 0; page < f.book().pageCount; ++page) {
            loadPage(f, page,
                     page == 0                        ? kSideNone
                     : page == f.book().pageCount - 1 ? kSideLeft
                                                      : kSideRight);
            PrepareToolValues(f);
            r.MPaint(RenderTarget::screen(screen));
            const QString name = QStringLiteral("index%1.png").arg(page, 2, 10, QLatin1Char('0'));
            if (!savePng(screen, dir.filePath(name), out, err)) return 1;
        }
        return 0;
    }

    const double scale = dpi / 254.0;  // pixels per unit (0.1 mm)
    loadPage(f, 0);
    if (!exportPrintPage(r, 0, scale, dir.filePath(QStringLiteral("cover.png")), out, err))
        return 1;
    // Inner page n lies on page index n / 2 + 1: the left half for even n, the right for odd.
    int loaded = 0;
    for (int n = 1; n <= 2 * f.book().sheetCount; ++n) {
        const int page = n / 2 + 1;
        if (page != loaded) {
            loadPage(f, page);
            loaded = page;
        }
        const QString name = QStringLiteral("page%1.png").arg(n, 2, 10, QLatin1Char('0'));
        if (!exportPrintPage(r, n % 2 ? 2 : 1, scale, dir.filePath(name), out, err)) return 1;
    }
    return 0;
}

}  // namespace tav
