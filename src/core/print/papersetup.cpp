/*
 * Chooses a paper by trying it out: a size is set on the printer layer, applied and read back,
 * because the extent the driver then reports decides the match. PrintStart ties the routines
 * together: it checks the printer list, lets AutoSelectPaper set a paper when a label is empty,
 * has FillPrinterInfo copy the printer's state into PrintScreenState, and then builds the preview.
 * The two middle steps share nothing but the printer layer's current settings, so the choice must
 * come before the refill. An empty label in the screen state is the signal that a choice is still
 * due.
 */
#include "print/papersetup.h"

#include "feedback/userfeedback.h"
#include "print/imposition.h"

namespace tav {

namespace {

constexpr int kA4Width = 2100, kA4Height = 2970;
constexpr int kExactSlack = 2;  // 0.2 mm either way counts as the page's own size
constexpr int kFitSlack = 11;   // a paper up to 1.1 mm smaller than the page still fits

// Width is compared with width and height with height, so a 2970 x 2100 paper does not match a
// 2100 x 2970 target.
bool nearlyEqual(const QSize& paper, const QSize& target) {
    return paper.width() >= target.width() - kExactSlack &&
           paper.width() <= target.width() + kExactSlack &&
           paper.height() >= target.height() - kExactSlack &&
           paper.height() <= target.height() + kExactSlack;
}

void showPrinterName(PrintScreenState& s) {
    const QString name = s.printerIndex >= 0 && s.printerIndex < s.printerNames.size()
                             ? s.printerNames[s.printerIndex]
                             : QString();
    // The leading space is added only to a real name; an invalid index must leave the label empty,
    // since PrintStart tests for that.
    s.printerLabel = name.isEmpty() ? QString() : QLatin1Char(' ') + name;
    s.printerHint = name;
}

void showPaperName(PrintScreenState& s) {
    const QString name = s.paperIndex >= 0 && s.paperIndex < s.paperNames.size()
                             ? s.paperNames[s.paperIndex]
                             : QString();
    s.paperLabel = name.isEmpty() ? QString() : QLatin1Char(' ') + name;
    s.paperHint = name;
}

}  // namespace

QSize paperTargetFor(const QString& t, int pageWidth, int pageHeight) {
    // A turned page of 1480 x 2100 needs a paper of 2100 x 1480.
    return pageTurnedOnSheet(t) ? QSize(pageHeight, pageWidth) : QSize(pageWidth, pageHeight);
}

int AutoSelectPaper(PrinterLayer& printer, const QString& t, int pageWidth, int pageHeight) {
    const QSize target = paperTargetFor(t, pageWidth, pageHeight);
    if (!printer.capabilities().paperSize) return -1;
    if (printer.HasPaperNumber(kUserPaperNumber) &&
        printer.SetpaperExtent(target.width(), target.height()) && printer.ApplySettings()) {
        // The extent is read back even after both calls succeed; if it differs from the target,
        // the search goes on in the list.
        const std::optional<QSize> got = printer.paperExtent();
        if (got && nearlyEqual(*got, target)) return -1;
    }
    const std::optional<QStringList> names = printer.GetPaperSizeNames();
    const int count = names ? int(names->size()) : 0;
    // The start values do two jobs: position 0 is the fallback when nothing fits, and the A4
    // bounds keep larger papers out.
    int best = 0, bestW = kA4Width, bestH = kA4Height;
    for (int i = 0; i < count; ++i) {
        // An entry's extent can be read only once it is applied, so the loop changes the printer's
        // paper as it goes; entries that fail are passed over.
        if (!printer.SetPaperSizeIndex(i) || !printer.ApplySettings()) continue;
        const std::optional<QSize> got = printer.paperExtent();
        if (!got) continue;
        if (nearlyEqual(*got, target)) return i;
        const int w = got->width(), h = got->height();
        // For a 2100 x 1480 target a paper needs at least 2089 x 1469. A 2100 x 2970 paper passes,
        // and a later 2100 x 1485 replaces it. Neither side may exceed the best so far, so a
        // narrower but taller paper does not win.
        if (w >= target.width() - kFitSlack && h >= target.height() - kFitSlack && w <= bestW &&
            h <= bestH) {
            best = i;
            bestW = w;
            bestH = h;
        }
    }
    if (count == 0) return -1;  // an empty paper list: nothing to choose from
    // The loop leaves the last entry it tried applied, so the best one has to be set again.
    printer.SetPaperSizeIndex(best);
    printer.ApplySettings();
    ResetPrinterScale(printer);
    return best;
}

void ResetPrinterScale(PrinterLayer& printer) {
    if (!printer.capabilities().scale) return;
    if (printer.SetScale(100)) printer.ApplySettings();
}

void ClearAutoPaper(PrintScreenState& s) {
    if (s.autoPaper) s.paperLabel.clear();
}

void FillPrinterInfo(PrinterLayer& printer, PrintScreenState& s, UserFeedback& fb) {
    if (s.fillingPrinterLists) return;
    s.fillingPrinterLists = true;
    // Drops the flag on the early return as well; if it stayed set, later refills would return at
    // once.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{s.fillingPrinterLists};

    s.printerEnabled = true;
    const std::optional<QStringList> printers = printer.printerNames();
    const int index = printers && !printers->isEmpty() ? printer.GetIndex() : -1;
    // An unread list gives index -1, so the first test ends the condition before printers is
    // dereferenced.
    if (index < 0 || index >= int(printers->size())) {
        s.printerNames = printers.value_or(QStringList());
        s.printerIndex = -1;
        s.printerEnabled = false;
        s.paperEnabled = false;
        s.printerLabel.clear();
        s.paperLabel.clear();
        s.printerHint.clear();
        s.paperHint.clear();
        fb.busyOff();
        return;
    }
    s.printerNames = *printers;
    s.printerIndex = index;
    showPrinterName(s);

    s.paperEnabled = false;
    if (printer.capabilities().paperSize) {
        s.paperEnabled = true;
        const std::optional<QStringList> papers = printer.GetPaperSizeNames();
        s.paperNames = papers.value_or(QStringList());
        const int paper = papers ? printer.GetPaperSizeIndex() : -1;
        // An index outside the list becomes -1, which lets the size label below take over.
        s.paperIndex = paper >= 0 && paper < s.paperNames.size() ? paper : -1;
        showPaperName(s);
    }

    // While settings are pending the metrics are not read, so the old values stay and no message
    // appears.
    if (!printer.hasPendingSettings() && !readPrinterMetrics(printer, s.metrics))
        fb.showmess(kPageExtentErrorText);
    // A user-defined size is no entry of the list: name it by its size.
    if (s.paperEnabled && s.paperIndex < 0 && s.metrics.paperSize01.width() > 0 &&
        s.metrics.paperSize01.height() > 0) {
        s.paperHint = QStringLiteral("%1 x %2 mm")
                          .arg(s.metrics.paperSize01.width() / 10.0)
                          .arg(s.metrics.paperSize01.height() / 10.0);
        s.paperLabel = QLatin1Char(' ') + s.paperHint;
    }
}

QString printerStatusText(PrinterStatus status) {
    switch (status) {
        case PrinterStatus::NoPrinter:
            return kNoPrinterText;
        case PrinterStatus::PrinterError:
            return kPrinterErrorText;
        default:
            return {};
    }
}

PrinterStatus checkPrinters(PrinterLayer& printer) {
    const std::optional<QStringList> names = printer.printerNames();
    if (!names) return PrinterStatus::PrinterError;
    if (names->isEmpty()) return PrinterStatus::NoPrinter;
    // A filled list without a current printer is an error too.
    return printer.GetIndex() >= 0 ? PrinterStatus::Ok : PrinterStatus::PrinterError;
}

PrinterStatus PrintStart(PrinterLayer& printer, PrintScreenState& s, UserFeedback& fb,
                         const QString& t, int pageWidth, int pageHeight,
                         const std::function<void()>& buildPreview) {
    fb.hourglass(true);
    fb.setBusyText(QStringLiteral("印刷プレビュー作成中..."));
    fb.busyOn();
    struct Restore {
        UserFeedback& fb;
        ~Restore() {
            fb.busyOff();
            fb.hourglass(false);
        }
    } restore{fb};
    const PrinterStatus status = checkPrinters(printer);
    if (status == PrinterStatus::Ok && (s.printerLabel.isEmpty() || s.paperLabel.isEmpty()))
        AutoSelectPaper(printer, t, pageWidth, pageHeight);
    // Runs for a bad status as well, to empty the lists, and reads the paper position back from
    // the printer, which is why AutoSelectPaper's result can be dropped.
    FillPrinterInfo(printer, s, fb);
    if (status == PrinterStatus::Ok && buildPreview) buildPreview();
    return status;
}

}  // namespace tav
