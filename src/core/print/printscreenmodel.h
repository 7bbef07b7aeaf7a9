#pragma once
// PrintScreenModel: the logic of the print screen behind its widgets. It holds the step column's
// state (PrintScreenState), builds the sheet preview, prints the current page or a continuous
// odd / even run, and answers every control of the column. The widgets forward their events
// here and show `state` and `preview`; the page pictures come from a PrintPageSource, which
// the window implements over the model and the renderer.

#include <QImage>
#include <functional>

#include "print/imposition.h"
#include "print/papersetup.h"
#include "print/preview.h"
#include "print/printjob.h"

namespace tav {

class UserFeedback;

// The model and renderer side of printing.
class PrintPageSource {
  public:
    virtual ~PrintPageSource() = default;
    // Book type, current page index and side, and its page size after setTavType (0.1 mm).
    virtual PrintPageRequest currentPage() = 0;
    // The current page drawn at `size` pixels on the preview target (items and page frame).
    virtual QImage previewPicture(const QSize& size) = 0;
    // The page `back` drawn the same way; saves the current page first and makes it current
    // again afterwards, so the editor's state is unchanged.
    virtual QImage backPicture(const LeafSide& back, const QSize& size) = 0;
    // The current page's items drawn on the print bitmap (white, at the given scale).
    virtual bool paintPrintPage(QImage& bitmap, double scaleX, double scaleY) = 0;
    // Navigator highlight of a page index, and loading an index for a run (PbfLoad(kPageFolder)).
    virtual void highlightPage(int pageIndex, bool on) = 0;
    virtual bool loadPageForPrint(int pageIndex, int pageSide) = 0;
    // Reloads the current page from the page store (after a printer-list change).
    virtual void reloadCurrentPage() = 0;
};

class PrintScreenModel {
  public:
    PrintScreenModel(PrinterLayer& printer, PrintPageSource& source, UserFeedback& fb);

    PrintScreenState state;
    PreviewLayout previewLayout;
    QImage preview;                                 // the scene; null until built
    PrinterStatus status = PrinterStatus::Ok;       // of the last PrintStart
    std::function<void()> changed;                  // state or preview changed: refresh widgets
    QString jobTitle = QStringLiteral("タヴリオ");  // print jobs are titled with the program's name

    // Rebuilds lists, metrics and preview for the current page. The status tells the caller
    // whether a printer is there ("プリンタがインストールされていません" / "プリンタエラー").
    PrinterStatus PrintStart();
    // The layout routine: builds the preview, and prints the current page when asked
    // (busy text "印刷準備中..." while preparing a print).
    PrintResult PreparePrint(bool print);

    // Handlers of the step column.
    void printerComboChange(int index);
    void papreComboChange(int index);
    void CB1Click(bool checked);
    // After the printer's set-up dialog: on OK the paper is chosen anew and the preview rebuilt.
    void setupDialogClosed(bool accepted);
    // Print button: the current page, or with `continuous` the odd or even run.
    RunOutcome printLabelClick(bool continuous, RunChoice choice);
    // Change notice of the printer layer.
    void PrintersChanged();
    // Leaving the print screen: the preview is cleared, the paper chosen anew next time.
    void leave();

  private:
    void notify();
    PrinterLayer& printer;
    PrintPageSource& source;
    UserFeedback& fb;
};

}  // namespace tav
