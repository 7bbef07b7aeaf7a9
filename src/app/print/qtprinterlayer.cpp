/*
 * Implements the printer layer on QPrinter, with one QPainter per job. Most calls first go through
 * ensurePrinter(), which keeps the current printer or moves to the default one. Paper choices take
 * two steps: the setters store a size in pending, and ApplySettings() moves it to applied and into
 * the printer's layout, which the size queries read. A job runs from beginJob() through
 * drawImage() to endJob() or abortJob(), and beginJob() never changes to another printer.
 */
#include "print/qtprinterlayer.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QThread>

#include "tavdef.h"

namespace tav {

namespace {

// Print engine property holding the CUPS job options as key, value pairs (Qt's CUPS
// support stores the dialog's page set there as "page-set").
constexpr auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// CUPS may answer a destination list short while the scheduler is busy: a list that lacks
// the printer in use is asked for again before the printer counts as gone.
constexpr int kListRetries = 3;
constexpr int kListRetryMs = 100;

}  // namespace

// Blocks the caller for up to 3 x 100 ms, plus the queries, when the printer in use is missing.
// With no printer chosen yet there is no waiting.
QStringList QtPrinterLayer::systemPrinters() const {
    QStringList names = QPrinterInfo::availablePrinterNames();
    for (int i = 0; i < kListRetries && !currentName.isEmpty() && !names.contains(currentName);
         ++i) {
        QThread::msleep(kListRetryMs);
        names = QPrinterInfo::availablePrinterNames();
    }
    return names;
}

QtPrinterLayer::QtPrinterLayer(int dpi_, QObject* parent) : QObject(parent), dpi(dpi_) {
    lastSeen = QPrinterInfo::availablePrinterNames();
    connect(&watch, &QTimer::timeout, this, [this] { checkPrintersChanged(); });
}

QtPrinterLayer::~QtPrinterLayer() {
    // A painter must be ended before the printer it draws on is destroyed, whatever the order of
    // the members.
    if (painter.isActive()) painter.end();
}

bool QtPrinterLayer::ensurePrinter() {
    const QStringList names = systemPrinters();
    if (names.isEmpty()) {
        printer_.reset();
        currentName.clear();
        return false;
    }
    if (printer_ && names.contains(currentName)) return true;
    // First use, or the printer in use has gone: take the system's default printer.
    const QString def = QPrinterInfo::defaultPrinterName();
    // When the default printer is not in the list, the first one is taken.
    return SetIndex(names.contains(def) ? int(names.indexOf(def)) : 0);
}

void QtPrinterLayer::applyLayout() {
    if (!printer_) return;
    printer_->setResolution(dpi);
    printer_->setFullPage(false);
    printer_->setPageOrientation(QPageLayout::Portrait);
    // The order matters: the smallest margins depend on the paper, so the layout is read again
    // after the size is set. With full page off, the painter's origin is the corner of the
    // printable area.
    printer_->setPageSize(applied);
    const QPageLayout layout = printer_->pageLayout();
    printer_->setPageMargins(layout.minimumMargins(), layout.units());
}

void QtPrinterLayer::clearPageSet() {
    if (!printer_) return;
    printer_->setPrintRange(QPrinter::AllPages);
    printer_->setFromTo(0, 0);
    QPrintEngine* engine = printer_->printEngine();
    if (!engine) return;
    const QStringList options = engine->property(kCupsOptionsProperty).toStringList();
    QStringList kept;
    // Options come in pairs, so the loop steps by two. From page-set, odd, copies, 2 it keeps
    // copies, 2; the sizes 2 and 4 differ and the shorter list is written back.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == QLatin1String("page-set")) continue;
        kept << options[i] << options[i + 1];
    }
    if (kept.size() != options.size()) engine->setProperty(kCupsOptionsProperty, kept);
}

std::optional<QStringList> QtPrinterLayer::printerNames() {
    return systemPrinters();
}

int QtPrinterLayer::GetIndex() {
    if (!ensurePrinter()) return -1;
    return int(systemPrinters().indexOf(currentName));
}

bool QtPrinterLayer::SetIndex(int index) {
    const QStringList names = systemPrinters();
    if (index < 0 || index >= names.size()) return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(names[index]);
    if (info.isNull()) return false;
    // A new QPrinter would destroy the one the painter is drawing on, so the printer cannot change
    // during a job.
    if (painter.isActive()) return false;
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    currentName = names[index];
    papers = info.supportedPageSizes();
    // The new printer starts with its own default paper, and a size still pending for the old one
    // is discarded.
    applied = printer_->pageLayout().pageSize();
    pending.reset();
    applyLayout();
    return true;
}

PrinterCaps QtPrinterLayer::capabilities() {
    if (!ensurePrinter()) return {};
    const QPrinterInfo info = QPrinterInfo::printerInfo(currentName);
    // Qt print support has no printing scale: pages are always printed at 100 %.
    return {!papers.isEmpty() || info.supportsCustomPageSizes(), false};
}

std::optional<QStringList> QtPrinterLayer::GetPaperSizeNames() {
    if (!ensurePrinter()) return std::nullopt;
    QStringList names;
    for (const QPageSize& size : papers) names << size.name();
    return names;
}

int QtPrinterLayer::GetPaperSizeIndex() {
    if (!ensurePrinter()) return -1;
    // Compares by size, not by name, and against the applied paper: a size just set shows up only
    // after ApplySettings(). A custom size that matches no listed one gives -1.
    for (int i = 0; i < papers.size(); ++i)
        if (papers[i].isEquivalentTo(applied)) return i;
    return -1;
}

bool QtPrinterLayer::SetPaperSizeIndex(int index) {
    if (!ensurePrinter() || index < 0 || index >= papers.size()) return false;
    pending = papers[index];
    return true;
}

bool QtPrinterLayer::HasPaperNumber(int number) {
    if (number != kUserPaperNumber || !ensurePrinter()) return false;
    return QPrinterInfo::printerInfo(currentName).supportsCustomPageSizes();
}

bool QtPrinterLayer::SetpaperExtent(int width01, int height01) {
    // Both lengths are in tenths of a millimetre: 2100 x 2970 becomes 210 x 297 mm.
    if (!ensurePrinter() || width01 <= 0 || height01 <= 0) return false;
    // ExactMatch: a size near a standard one must not snap to it.
    pending = QPageSize(QSizeF(width01 / 10.0, height01 / 10.0), QPageSize::Millimeter,
                        QStringLiteral("%1 x %2 mm").arg(width01 / 10.0).arg(height01 / 10.0),
                        QPageSize::ExactMatch);
    return pending->isValid();
}

std::optional<QSize> QtPrinterLayer::paperSizePx() {
    if (!ensurePrinter()) return std::nullopt;
    return printer_->pageLayout().fullRectPixels(dpi).size();
}

std::optional<QSize> QtPrinterLayer::paperExtent() {
    const std::optional<QSize> px = paperSizePx();
    if (!px) return std::nullopt;
    // Turns pixels into tenths of a millimetre, 254 to the inch. At 300 dpi, 2480 px gives 2099.7
    // before rounding, about 210 mm.
    return QSize(Round(px->width() * 254.0 / dpi), Round(px->height() * 254.0 / dpi));
}

std::optional<QSize> QtPrinterLayer::pageExtent() {
    if (!ensurePrinter()) return std::nullopt;
    return printer_->pageLayout().paintRectPixels(dpi).size();
}

std::optional<QPoint> QtPrinterLayer::offset() {
    if (!ensurePrinter()) return std::nullopt;
    const QPageLayout layout = printer_->pageLayout();
    // The distance from the paper's corner to the printable area's corner, which is the left and
    // top margin in pixels.
    return layout.paintRectPixels(dpi).topLeft() - layout.fullRectPixels(dpi).topLeft();
}

bool QtPrinterLayer::SetScale(int percent) {
    return percent == 100;
}

bool QtPrinterLayer::ApplySettings() {
    if (!ensurePrinter()) return false;
    if (!pending) return true;
    applied = *pending;
    pending.reset();
    applyLayout();
    // Read back because the printer may not have taken the size asked for; applied must hold what
    // is really in force.
    applied = printer_->pageLayout().pageSize();
    return true;
}

bool QtPrinterLayer::hasPendingSettings() {
    return pending.has_value();
}

bool QtPrinterLayer::beginJob(const QString& title) {
    // The printer chosen must still be there: never fall back to another one (or to Qt's
    // nameless PDF file) in the middle of a run.
    if (!printer_ || painter.isActive() || !systemPrinters().contains(currentName)) return false;
    if (printer_->outputFormat() == QPrinter::PdfFormat && printer_->outputFileName().isEmpty())
        return false;
    printer_->setDocName(title);
    // A page range or odd / even set left in the printer would drop pages from the job, so it is
    // cleared each time. The layout uses the applied paper; a pending one is not included.
    clearPageSet();
    applyLayout();
    return painter.begin(printer_.get());
}

bool QtPrinterLayer::drawImage(const QPoint& at, const QImage& image) {
    if (!painter.isActive() || image.isNull()) return false;
    painter.drawImage(at, image);
    return true;
}

void QtPrinterLayer::abortJob() {
    if (!printer_) return;
    // Abort comes before end(), since ending the painter first would complete the job.
    printer_->abort();
    if (painter.isActive()) painter.end();
}

bool QtPrinterLayer::endJob() {
    if (!painter.isActive()) return false;
    const bool ended = painter.end();
    // end() alone is not enough: the printer's state can still report an error or an abort.
    return ended && printer_->printerState() != QPrinter::Error &&
           printer_->printerState() != QPrinter::Aborted;
}

void QtPrinterLayer::watchPrinters(int intervalMs) {
    watch.start(intervalMs);
}

bool QtPrinterLayer::checkPrintersChanged() {
    const QStringList names = systemPrinters();
    if (names == lastSeen) return false;
    // Stored before the notice goes out, so a handler that leads back here finds no change and
    // does not notify again.
    lastSeen = names;
    notifyPrintersChanged();
    return true;
}

bool QtPrinterLayer::execSetupDialog(QWidget* parent) {
    if (!ensurePrinter()) return false;
    QPrintDialog dialog(printer_.get(), parent);
    // Only the printer's own settings: no page range, no odd / even set, no file output.
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog can switch the QPrinter to another printer. Name and paper list follow it, but
    // only if the system knows that name, so a nameless target is not adopted.
    if (printer_->printerName() != currentName &&
        systemPrinters().contains(printer_->printerName())) {
        currentName = printer_->printerName();
        papers = QPrinterInfo::printerInfo(currentName).supportedPageSizes();
    }
    // Runs after a cancel too. The applied paper, portrait and the layer's resolution are put back
    // whatever the dialog set.
    clearPageSet();
    applyLayout();
    return accepted;
}

}  // namespace tav
