#pragma once
// MemoryPrinterLayer: an in-memory PrinterLayer with tables of printers and papers, for tests,
// benchmarks and headless runs. It keeps the print jobs it receives and can be told to fail
// at chosen jobs. Settings behave as a driver's do: paper and scale changes stay pending until
// ApplySettings.

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QString>
#include <vector>

#include "print/printerlayer.h"

namespace tav {

struct MemoryPaper {
    QString name;
    int width01 = 0, height01 = 0;  // 0.1 mm
};

struct MemoryPrinter {
    QString name;
    int dpi = 300;
    bool canSetPaper = true;
    bool canScale = true;
    bool userSizes = true;  // offers paper number 256
    std::vector<MemoryPaper> papers;
    QMargins marginsPx;  // unprintable margins in device pixels (left, top, right, bottom)
    // Current settings.
    int paperIndex = 0;
    bool userPaper = false;
    QSize userPaper01;
    int scale = 100;
};

struct MemoryJob {
    QString title;
    std::vector<QPoint> positions;
    std::vector<QImage> images;  // kept while keepImages is set (null placeholders otherwise)
    std::vector<QSize> sizes;
    QSize paperPx;  // sheet of the job, device pixels
    bool ended = false, aborted = false;
};

class MemoryPrinterLayer : public PrinterLayer {
  public:
    // A printer with a usual Japanese paper table: A4, A5, B5 (JIS), L判, はがき, 2L, A3.
    static MemoryPrinter standardPrinter(const QString& name, int dpi, bool userSizes);

    // Replaces the printers (the first becomes current) and sends the change notice.
    void setPrinters(std::vector<MemoryPrinter> list);
    MemoryPrinter* currentPrinter();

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

    std::vector<MemoryPrinter> printers;
    int current = 0;
    bool listBroken = false;  // printerNames() fails
    int failBeginAt = -1;     // job number (0-based, counting begun jobs) whose begin fails
    int failDrawAt = -1;      // job number whose drawing fails
    bool keepImages = true;
    std::vector<MemoryJob> jobs;
    int appliedCount = 0;  // ApplySettings calls

  private:
    QSize sheet01(const MemoryPrinter& p) const;  // applied paper, 0.1 mm
    struct Pending {
        bool any = false;
        int paperIndex = 0;
        bool userPaper = false;
        QSize userPaper01;
        int scale = 100;
    } pending;
    void startPending(const MemoryPrinter& p);
    int begun = 0;
    bool jobOpen = false;
};

}  // namespace tav
