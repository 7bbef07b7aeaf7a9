#pragma once
// QtPrinterLayer: the printer layer over Qt print support and CUPS.
//
// Platform facts it is built around:
// - With no printer installed, QPrinter silently switches to writing a PDF file with no name;
//   the layer reports an empty printer list instead and starts no job.
// - The resolution is set explicitly (Qt's default of 1200 dpi makes a single A4 page
//   bitmap of several hundred megabytes).
// - Printing uses the printer's minimum margins, so the page rectangle is the printable area
//   and the painter's origin its top-left corner.
// - The print dialog resets the page size to the queue's default, and its odd / even choice
//   would turn into a CUPS page-set option on every later job (which breaks one-page jobs):
//   after the dialog the paper, orientation, margins and resolution are applied again and
//   the page set and page range are cleared. The program prints its own odd and even runs.
// - Qt has no notice of a changed printer list: the layer polls the list with a timer.

#include <QObject>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <memory>

#include "print/printerlayer.h"

class QWidget;

namespace tav {

class QtPrinterLayer : public QObject, public PrinterLayer {
    Q_OBJECT
  public:
    // dpi: the device resolution every metric is measured in.
    explicit QtPrinterLayer(int dpi = kDefaultDpi, QObject* parent = nullptr);
    ~QtPrinterLayer() override;

    static constexpr int kDefaultDpi = 300;

    std::optional<QStringList> printerNames() override;
    int GetIndex() override;
    bool SetIndex(int index) override;
    PrinterCaps capabilities() override;
    std::optional<QStringList> GetPaperSizeNames() override;
    int GetPaperSizeIndex() override;
    bool SetPaperSizeIndex(int index) override;
    bool HasPaperNumber(int number) override;
    bool SetpaperExtent(int width01, int height01) override;
    std::optional<QSize> paperExtent() override;
    std::optional<QSize> pageExtent() override;
    std::optional<QSize> paperSizePx() override;
    std::optional<QPoint> offset() override;
    bool SetScale(int percent) override;
    bool ApplySettings() override;
    bool hasPendingSettings() override;
    bool beginJob(const QString& title) override;
    bool drawImage(const QPoint& at, const QImage& image) override;
    void abortJob() override;
    bool endJob() override;

    // Polls the printer list every intervalMs and sends the change notice when it differs.
    void watchPrinters(int intervalMs = 5000);
    // Compares the printer list with the last one seen; sends the notice on a change.
    bool checkPrintersChanged();

    // The printer's own set-up dialog (paper type, quality). True when confirmed; the
    // program's paper, orientation, margins and resolution are in force again either way.
    bool execSetupDialog(QWidget* parent);

    // The printer chosen, or nullptr when there is none.
    QPrinter* printer() { return printer_.get(); }
    QString currentPrinterName() const { return currentName; }

  private:
    QStringList systemPrinters() const;
    bool ensurePrinter();
    void applyLayout();
    void clearPageSet();

    int dpi;
    std::unique_ptr<QPrinter> printer_;
    QString currentName;
    QList<QPageSize> papers;  // supported sizes of the current printer
    QPageSize applied;        // paper in force
    std::optional<QPageSize> pending;
    QPainter painter;
    QTimer watch;
    QStringList lastSeen;
};

}  // namespace tav
