/*
 * Prints one sheet side or walks a run of them. PrintCurrentPage plans the sheet, lets the painter
 * draw a page bitmap, has turnAndCut turn and crop it into the sheet, and sends that through
 * beginJob, drawImage and endJob. A step that fails closes the busy box, shows a message and
 * returns a PrintResult. runContinuousPrint drives a host page by page and reads these results to
 * decide whether to go on: Failed costs one page, PrinterFailed stops the run. RotatePrintBitmap
 * is the uncut case of turnAndCut.
 */
#include "print/printjob.h"

#include <algorithm>
#include <cstring>

#include "feedback/userfeedback.h"
#include "print/papersetup.h"

namespace tav {

namespace {

// Destination rows turned together: a quarter turn reads the source along its columns, so a
// band of rows makes each source row read contiguous runs of kBand pixels.
constexpr int kBand = 32;

// Hides the busy box and restores the cursor on every way out of a print.
struct BusyGuard {
    UserFeedback& fb;
    bool on = true;
    explicit BusyGuard(UserFeedback& f) : fb(f) {
        fb.hourglass(true);
        fb.setBusyText(QStringLiteral("印刷処理中    "));
        fb.busyOn();
    }
    // The flag makes a second call do nothing: a failing print releases before its error box, so
    // the busy box is gone by then, and the destructor runs later.
    void release() {
        if (!on) return;
        on = false;
        fb.busyOff();
        fb.hourglass(false);
    }
    ~BusyGuard() { release(); }
};

}  // namespace

QImage turnAndCut(const QImage& source, int angle, const QRect& window, const QSize& sheet,
                  UserFeedback& fb) {
    if (source.isNull() || sheet.isEmpty()) return {};
    QImage src = source;
    switch (src.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            break;
        default:
            src = source.convertToFormat(QImage::Format_RGB32);
            if (src.isNull()) return {};
    }
    QImage dst(sheet, QImage::Format_BGR888);
    if (dst.isNull()) return {};
    dst.fill(Qt::white);

    const int Ws = src.width(), Hs = src.height();
    const bool quarter = angle == 90 || angle == 270;
    const int turnedW = quarter ? Hs : Ws, turnedH = quarter ? Ws : Hs;
    const int bpp = src.depth() / 8;  // 4 or 3
    // On little-endian machines the 32-bit formats lie in memory as blue, green, red, alpha, the
    // same first three bytes as BGR888, so only RGB888 needs its red and blue exchanged.
    const bool swapRB = src.format() == QImage::Format_RGB888;
    const uchar* const srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();

    // Destination pixels that get a source pixel: X in [x0, x1), Y in [y0, y1).
    const int x0 = std::max(0, -window.x());
    // A window starting at x = -10, 100 wide, over a turned picture 60 wide and a sheet 100 wide
    // gives x0 = 10 and x1 = min(100, 100, 70) = 70: ten white columns, the picture, then white
    // again. A window that misses the picture gives x1 <= x0 and nothing is copied.
    const int x1 = std::min({sheet.width(), window.width(), turnedW - window.x()});
    const int y0 = std::max(0, -window.y());
    const int y1 = std::min({sheet.height(), window.height(), turnedH - window.y()});

    if (quarter) {
        fb.setBusyText(QStringLiteral("印刷処理中..  "));
        fb.progressStart(sheet.height() - 1);
    }
    auto copyPixel = [bpp, swapRB](uchar* d, const uchar* s) {
        if (swapRB) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        Q_UNUSED(bpp);
    };
    auto srcPixel = [&](int sx, int sy) { return srcBits + sy * srcStride + qsizetype(sx) * bpp; };
    uchar* const dstBits = dst.bits();  // one detach, then plain row addresses
    const qsizetype dstStride = dst.bytesPerLine();
    int rowsDone = 0;
    for (int band = 0; band < sheet.height(); band += kBand) {
        const int bandEnd = std::min(sheet.height(), band + kBand);
        const int yb0 = std::max(band, y0), yb1 = std::min(bandEnd, y1);
        if (yb0 < yb1 && x0 < x1) {
            if (!quarter) {
                for (int Y = yb0; Y < yb1; ++Y) {
                    uchar* d = dstBits + Y * dstStride + 3 * x0;
                    const uchar* s = srcPixel(x0 + window.x(), Y + window.y());
                    for (int X = x0; X < x1; ++X, d += 3, s += bpp) copyPixel(d, s);
                }
            } else {
                // Along a destination column the band's pixels are neighbours in one source
                // row: read forwards for 90 degrees, backwards for 270.
                const int n = yb1 - yb0;
                // Example with a 4 x 3 source and the window at (0, 0): at 90 degrees, destination
                // column 0 starts at source (0, 2) and runs right along the bottom row; at 270 it
                // starts at (3, 0) and runs left along the top row, hence the negative step.
                const qsizetype step = angle == 90 ? bpp : -bpp;
                for (int X = x0; X < x1; ++X) {
                    const int tx = X + window.x(), ty = yb0 + window.y();
                    const uchar* s =
                        angle == 90 ? srcPixel(ty, Hs - 1 - tx) : srcPixel(Ws - 1 - ty, tx);
                    uchar* d = dstBits + yb0 * dstStride + 3 * X;
                    for (int k = 0; k < n; ++k, s += step, d += dstStride) copyPixel(d, s);
                }
            }
        }
        // Steps are caught up a band at a time, also for bands left white: a 70-row sheet advances
        // by 32, 32 and 6.
        if (quarter)
            for (; rowsDone < bandEnd; ++rowsDone) fb.progressStep();
    }
    if (quarter) fb.progressHide();
    return dst;
}

QImage RotatePrintBitmap(const QImage& source, int angle, UserFeedback& fb) {
    const bool quarter = angle == 90 || angle == 270;
    const QSize turned = quarter ? source.size().transposed() : source.size();
    return turnAndCut(source, angle, QRect(QPoint(0, 0), turned), turned, fb);
}

PrintResult PrintCurrentPage(const PrintPageRequest& rq, const PrinterMetrics& m,
                             const PrintPagePainter& paint, PrinterLayer& printer,
                             UserFeedback& fb) {
    BusyGuard busy(fb);
    const QString pageFailed =
        kPrintFailedText + QLatin1Char('\n') + printedPageName(rq.pageIndex, rq.pageSide);
    auto fail = [&](const QString& text, PrintResult r) {
        busy.release();
        fb.errorBox(text);
        return r;
    };

    const PrintPlan plan =
        planPrintPage(rq.bookTypeName, rq.pageIndex, rq.pageSide, rq.pageWidth, rq.pageHeight, m);
    // Sizes of 0 (an empty paper list, a page of no size) give no scale to print at.
    if (!plan.ok) return fail(kPrintFailedText, PrintResult::Failed);

    QImage sheet;
    {
        QImage page(plan.pageBitmap, QImage::Format_RGB32);
        if (page.isNull()) return fail(pageFailed, PrintResult::Failed);
        page.fill(Qt::white);
        // An empty painter is not a failure; the page then stays white and is still printed.
        if (paint && !paint(page, plan.scaleX, plan.scaleY))
            return fail(pageFailed, PrintResult::Failed);
        fb.setBusyText(QStringLiteral("印刷処理中.   "));
        sheet = turnAndCut(page, plan.angle, plan.window, plan.sheet, fb);
    }  // the page bitmap is freed before the sheet goes to the printer
    if (sheet.isNull()) return fail(pageFailed, PrintResult::Failed);
    fb.setBusyText(QStringLiteral("印刷処理中... "));
    fb.setBusyText(QStringLiteral("印刷処理中...."));

    if (!printer.beginJob(rq.jobTitle)) {
        // The printer list is read only after a job fails to start, to choose the message. A list
        // that is read but empty means no printer; an unreadable list gets the general text. Both
        // return PrinterFailed.
        const std::optional<QStringList> printers = printer.printerNames();
        return fail(printers && printers->isEmpty() ? kNoPrinterText : kPrintFailedText,
                    PrintResult::PrinterFailed);
    }
    if (!printer.drawImage(QPoint(0, 0), sheet)) {
        printer.abortJob();
        return fail(kPrintFailedText, PrintResult::Failed);
    }
    if (!printer.endJob()) return fail(kPrintFailedText, PrintResult::Failed);
    return PrintResult::Printed;
}

RunOutcome runContinuousPrint(RunChoice choice, const QString& bookTypeName, int currentPage,
                              PrintRunHost& host, UserFeedback& fb) {
    RunOutcome out;
    const RunPlan plan = printRunPlan(choice, bookTypeName);
    if (plan.last < plan.first) {
        fb.warning(kChooseOddEvenText);
        return out;
    }
    // Holds the index whose highlight has to go next; it begins as the caller's page, which may
    // lie outside the run.
    int current = currentPage;
    for (int i = plan.first; i <= plan.last; ++i) {
        host.highlightPage(current, false);
        current = i;
        host.highlightPage(i, true);
        if (!host.loadPageForPrint(i, plan.side)) {
            fb.errorBox(kPrintFailedText + QLatin1Char('\n') + printedPageName(i, plan.side));
            ++out.failed;
            host.highlightPage(i, false);
            continue;
        }
        fb.pause(500);
        const PrintResult r = host.preparePrint();
        fb.pause(500);
        host.highlightPage(i, false);
        if (r == PrintResult::Printed) {
            ++out.printed;
        } else {
            ++out.failed;
            // In a run of five pages where the third cannot start a job, the outcome is printed 2,
            // failed 1, ended true; the last two pages are not counted.
            if (r == PrintResult::PrinterFailed) {
                out.ended = true;
                break;
            }
        }
    }
    return out;
}

}  // namespace tav
