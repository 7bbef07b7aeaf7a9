#pragma once
// PrinterLayer: the operations of the system's printers that printing needs, and nothing more.
// The app implements it over Qt print support and CUPS; tests and benchmarks use
// MemoryPrinterLayer (print/memoryprinterlayer.h), an in-memory printer with paper tables.
//
// Units: paper extents in 0.1 mm; page extent, paper size in pixels and offset in device
// pixels of the current printer. Every operation reports failure by its return value
// (false, -1 or an empty optional); none throws.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace tav {

// Paper number of a user-defined paper size.
constexpr int kUserPaperNumber = 256;

// Which settings of the current printer can be changed.
struct PrinterCaps {
    bool paperSize = false;  // a paper can be chosen (DM_PAPERSIZE)
    bool scale = false;      // a printing scale can be set (DM_SCALE)
};

// Geometry of the current printer and paper, as read for printing and the preview.
struct PrinterMetrics {
    QSize paperPx;      // whole sheet, device pixels
    QSize printablePx;  // printable area, device pixels
    QPoint offsetPx;    // printable area's top-left from the sheet's top-left, device pixels
    QSize paperSize01;  // whole sheet, 0.1 mm
};

class PrinterLayer {
  public:
    virtual ~PrinterLayer() = default;

    // Names of all printers that are not hidden, in system order; empty optional when the
    // list cannot be read. An empty list means that no printer is installed.
    virtual std::optional<QStringList> printerNames() = 0;
    // Position of the current printer in printerNames(); -1 when there is no printer.
    virtual int GetIndex() = 0;
    // Selects the printer at that position; false when there is none.
    virtual bool SetIndex(int index) = 0;
    virtual PrinterCaps capabilities() = 0;

    // Names of the papers the current printer offers, in driver order.
    virtual std::optional<QStringList> GetPaperSizeNames() = 0;
    // Position of the current paper in GetPaperSizeNames(); -1 when unknown.
    virtual int GetPaperSizeIndex() = 0;
    virtual bool SetPaperSizeIndex(int index) = 0;
    // Whether the printer offers paper number `number` (kUserPaperNumber: any size).
    virtual bool HasPaperNumber(int number) = 0;
    // Selects a user-defined paper of width x height (0.1 mm).
    virtual bool SetpaperExtent(int width01, int height01) = 0;

    // Current paper in 0.1 mm (scaled by the scale setting / 100).
    virtual std::optional<QSize> paperExtent() = 0;
    // Printable area in device pixels.
    virtual std::optional<QSize> pageExtent() = 0;
    // Whole sheet in device pixels.
    virtual std::optional<QSize> paperSizePx() = 0;
    // Printable area's top-left from the sheet corner, device pixels.
    virtual std::optional<QPoint> offset() = 0;
    // Printing scale in per cent.
    virtual bool SetScale(int percent) = 0;
    // Makes pending paper and scale changes take effect.
    virtual bool ApplySettings() = 0;
    // True while paper or scale changes are set but not yet applied.
    virtual bool hasPendingSettings() = 0;

    // One print job of one sheet side: begin (title), draw images at positions measured from
    // the printable area's top-left in device pixels, then end, or abort on failure.
    virtual bool beginJob(const QString& title) = 0;
    virtual bool drawImage(const QPoint& at, const QImage& image) = 0;
    virtual void abortJob() = 0;
    virtual bool endJob() = 0;

    // Change notification: called when the system's printer list changes.
    void setChangeHandler(std::function<void()> handler) { changeHandler = std::move(handler); }

  protected:
    void notifyPrintersChanged() {
        if (changeHandler) changeHandler();
    }

  private:
    std::function<void()> changeHandler;
};

// Reads every metric of the current printer into m; a metric that cannot be read keeps its
// old value. Returns false when the printable area (page extent) could not be read.
bool readPrinterMetrics(PrinterLayer& printer, PrinterMetrics& m);

}  // namespace tav
