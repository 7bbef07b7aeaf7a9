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
// is never touched. Pages are drawn one after the other; a finished page is compressed and
// written on a thread of its own while the next ones are drawn, with at most kPageWriters
// pages (drawn and not yet written) held at a time. The paths are printed in page order, and
// after a page that cannot be written nothing more is drawn and the later pages already
// written are removed again, so files and messages are those of one page after the other.
// Each PNG is written to a temporary name in OUTDIR and renamed when complete, so an
// interrupted export or a full disk never leaves a truncated file under a page's name. Exit
// codes: 0 success, 1 the document cannot be read or a file cannot be written, 2 bad arguments.
#include "headless/exportcommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <deque>
#include <future>

#include "document/form2.h"
#include "edit/toolvalues.h"
#include "feedback/userfeedback.h"
#include "headless/privatedocument.h"
#include "io/atomicfile.h"
#include "print/bookpdf.h"
#include "render/pagerenderer.h"

namespace tav {

namespace {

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

// Writes img as a PNG under path only once it is complete (see AtomicFile); the message for a
// failure, empty on success. Runs on any thread.
QString writePng(const QImage& img, const QString& path) {
    AtomicFile file(path);
    if (img.isNull() || !file.open() || !img.save(file.device(), "PNG", kPngQuality) ||
        !file.commit()) {
        QString msg = QStringLiteral("cannot write ") + path;
        if (!file.errorString().isEmpty()) msg += QStringLiteral(": ") + file.errorString();
        return msg;
    }
    return {};
}

// Pages in flight at most: each holds one page bitmap (a 300 dpi cover is about 24 MB).
constexpr int kPageWriters = 4;

// Finished pages being written, oldest first; see the comment at the top.
class PageWriters {
  public:
    PageWriters(int limit, QTextStream& out, QTextStream& err)
        : limit_(std::max(1, limit)), out_(out), err_(err) {}
    ~PageWriters() { finish(); }

    // Hands img over for path; false once a page could not be written (then draw no more).
    bool add(QImage img, const QString& path) {
        if (failed_) return false;
        if (limit_ == 1) {
            report(path, writePng(img, path));
            return !failed_;
        }
        while (static_cast<int>(jobs_.size()) >= limit_) retireOldest();
        if (failed_) return false;
        jobs_.push_back({path, std::async(std::launch::async, [img = std::move(img), path] {
                             return writePng(img, path);
                         })});
        return true;
    }
    // Waits for every page; false when one could not be written.
    bool finish() {
        while (!jobs_.empty()) retireOldest();
        return !failed_;
    }

  private:
    struct Job {
        QString path;
        std::future<QString> error;
    };

    void retireOldest() {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        const QString error = job.error.get();
        if (failed_) {
            if (error.isEmpty()) QFile::remove(job.path);  // one after the other, never written
            return;
        }
        report(job.path, error);
    }
    void report(const QString& path, const QString& error) {
        if (error.isEmpty()) {
            out_ << path << "\n";
        } else {
            err_ << error << "\n";
            failed_ = true;
        }
    }

    int limit_;
    QTextStream& out_;
    QTextStream& err_;
    std::deque<Job> jobs_;
    bool failed_ = false;
};

// The print page bitmap of the current page index and side at `scale` pixels per unit, handed
// to writers for path.
bool exportPrintPage(PageRenderer& r, int side, double scale, const QString& path,
                     PageWriters& writers, QTextStream& err) {
    TForm2& f = r.f;
    f.book().pageSide = side;
    f.book().setTavType();
    const int w = Round(f.book().pageWidth * scale), h = Round(f.book().pageHeight * scale);
    QImage bitmap(qMax(1, w), qMax(1, h), QImage::Format_RGB32);
    if (bitmap.isNull()) {
        if (!writers.finish()) return false;  // an earlier page already ended the export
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
    return writers.add(std::move(bitmap), path);
}

}  // namespace

bool readDpiOption(const QStringList& args, int& i, int& dpi, QTextStream& err) {
    bool ok = false;
    dpi = args[++i].toInt(&ok);
    if (ok && dpi >= 1 && dpi <= kExportMaxDpi) return true;
    err << "--dpi must be a whole number from 1 to " << kExportMaxDpi << "\n";
    return false;
}

int readExportArgs(const QStringList& args, ExportArgs& out, QTextStream& err,
                   void (*usage)(QTextStream&), const ExportOption& option) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--dpi") && hasValue) {
            if (!readDpiOption(args, i, out.dpi, err)) return 2;
            continue;
        }
        const ExportOptionResult own = option && hasValue ? option(args, i, err) : kOptionUnknown;
        if (own == kOptionRefused) return 2;
        if (own == kOptionTaken) continue;
        if (a.startsWith(QLatin1String("--"))) {
            usage(err);
            return 2;
        }
        out.positional << a;
    }
    if (out.positional.size() != 2) {
        usage(err);
        return 2;
    }
    return 0;
}

bool documentReadOrReported(const PrivateDocument& doc, const QString& path, QTextStream& err) {
    if (doc.ok()) return true;
    const QStringList msgs = doc.messages();
    if (msgs.isEmpty()) err << "cannot read " << path << "\n";
    for (const QString& m : msgs) err << m << "\n";
    return false;
}

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    return runExportCommand(args, out, err, std::min(kPageWriters, QThread::idealThreadCount()));
}

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err, int pageWriters) {
    bool screenView = false;
    ExportArgs a;
    const int bad = readExportArgs(
        args, a, err, usage, [&screenView](const QStringList& args, int& i, QTextStream& err) {
            if (args[i] != QLatin1String("--view")) return kOptionUnknown;
            const QString& v = args[++i];
            if (v != QLatin1String("screen") && v != QLatin1String("print")) {
                err << "--view must be print or screen\n";
                return kOptionRefused;
            }
            screenView = v == QLatin1String("screen");
            return kOptionTaken;
        });
    if (bad) return bad;
    const QStringList& positional = a.positional;
    const int dpi = a.dpi;
    const QString docPath = QFileInfo(positional[0]).absoluteFilePath();
    const QString outDir = QFileInfo(positional[1]).absoluteFilePath();
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << "\n";
        return 1;
    }

    PrivateDocument doc(docPath);
    if (!documentReadOrReported(doc, docPath, err)) return 1;
    TForm2& f = doc.model();

    PageRenderer r(f);
    const QDir dir(outDir);
    PageWriters writers(pageWriters, out, err);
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
            // The back buffer is drawn into again for the next page: the writer gets its own.
            QImage shot = screen;
            screen = QImage();
            if (!writers.add(std::move(shot), dir.filePath(name))) return 1;
        }
        return writers.finish() ? 0 : 1;
    }

    const double scale = dpi / 254.0;  // pixels per unit (0.1 mm)
    const bool drawn = forEachBookPage(f, [&](const BookPage& page) {
        const QString name = bookPdfPageName(page.number) + QStringLiteral(".png");
        return exportPrintPage(r, page.side, scale, dir.filePath(name), writers, err);
    });
    if (!drawn) return 1;
    return writers.finish() ? 0 : 1;
}

}  // namespace tav
