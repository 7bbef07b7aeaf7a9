/*
 * Answers the print screen's controls by changing the shared print state and then rebuilding
 * lists, metrics and preview through PrintStart, which passes PreparePrint(false) on as its
 * callback. Printing takes PreparePrint(true), which refreshes the preview and then hands the same
 * page and state.metrics to PrintCurrentPage, so a PrintStart has to come first to fill the
 * metrics. A continuous run comes back to PreparePrint through ScreenRunHost for each page it
 * loads.
 */
#include "print/printscreenmodel.h"

#include "feedback/userfeedback.h"

namespace tav {

namespace {

// A run's pages go through the screen's own layout routine.
class ScreenRunHost : public PrintRunHost {
  public:
    ScreenRunHost(PrintScreenModel& s, PrintPageSource& src) : screen(s), source(src) {}
    void highlightPage(int pageIndex, bool on) override { source.highlightPage(pageIndex, on); }
    bool loadPageForPrint(int pageIndex, int pageSide) override {
        return source.loadPageForPrint(pageIndex, pageSide);
    }
    PrintResult preparePrint() override { return screen.PreparePrint(true); }

  private:
    PrintScreenModel& screen;
    PrintPageSource& source;
};

}  // namespace

PrintScreenModel::PrintScreenModel(PrinterLayer& p, PrintPageSource& s, UserFeedback& f)
    : printer(p), source(s), fb(f) {
    // The layer keeps a single handler, so a second model on the same printer would take over its
    // notices.
    printer.setChangeHandler([this] { PrintersChanged(); });
}

void PrintScreenModel::notify() {
    if (changed) changed();
}

PrinterStatus PrintScreenModel::PrintStart() {
    const PrintPageRequest page = source.currentPage();
    // The tav:: prefix is needed because this method hides the free function. The callback also
    // reaches notify(), so changed can be called twice during one PrintStart.
    status = tav::PrintStart(printer, state, fb, page.bookTypeName, page.pageWidth, page.pageHeight,
                             [this] { PreparePrint(false); });
    // Without a printer there is no sheet to show: no stale picture of a former one.
    if (status != PrinterStatus::Ok) preview = QImage();
    notify();
    return status;
}

PrintResult PrintScreenModel::PreparePrint(bool print) {
    PrintPageRequest page = source.currentPage();
    page.jobTitle = jobTitle;
    {
        fb.hourglass(true);
        if (print) {
            fb.setBusyText(QStringLiteral("印刷準備中..."));
            fb.busyOn();
        }
        const PreviewInput in{page.bookTypeName, page.pageIndex,  page.pageSide,
                              page.pageWidth,    page.pageHeight, state.metrics};
        previewLayout = layoutPreview(in);
        const QImage front = source.previewPicture(previewLayout.preBm);
        // A back is drawn only when the layout has one, since fetching it switches the source's
        // current page for a while.
        const QImage back = previewLayout.hasBack
                                ? source.backPicture(previewLayout.back, previewLayout.backPreBm)
                                : QImage();
        preview = drawPreview(previewLayout, in, front, back);
        // Closed here because PrintCurrentPage opens the busy box again with its own texts.
        if (print) fb.busyOff();
        fb.hourglass(false);
    }
    notify();
    // Without printing, Printed only means that the preview was built.
    if (!print) return PrintResult::Printed;
    return PrintCurrentPage(
        page, state.metrics,
        [this](QImage& bitmap, double sx, double sy) {
            return source.paintPrintPage(bitmap, sx, sy);
        },
        printer, fb);
}

void PrintScreenModel::printerComboChange(int index) {
    // A change that arrives while the lists are being filled is ignored, so it can neither select
    // a printer nor start PrintStart again.
    if (state.fillingPrinterLists) return;
    if (!printer.SetIndex(index)) return;
    state.printerIndex = index;
    // Lists filled from the new printer's own settings first, then the paper chosen anew.
    state.autoPaper = false;
    PrintStart();
    state.autoPaper = true;
    ClearAutoPaper(state);
    PrintStart();
}

void PrintScreenModel::papreComboChange(int index) {
    if (state.fillingPrinterLists) return;
    if (!printer.SetPaperSizeIndex(index)) return;
    printer.ApplySettings();
    state.paperIndex = index;
    PrintStart();
}

void PrintScreenModel::CB1Click(bool checked) {
    state.autoPaper = checked;
    if (checked) state.paperLabel.clear();
    PrintStart();
}

void PrintScreenModel::setupDialogClosed(bool accepted) {
    if (!accepted) return;
    ClearAutoPaper(state);
    ResetPrinterScale(printer);
    PrintStart();
}

RunOutcome PrintScreenModel::printLabelClick(bool continuous, RunChoice choice) {
    if (!continuous) {
        RunOutcome one;
        // Exactly one of the two counts becomes 1; ended stays false even when the printer failed.
        const PrintResult r = PreparePrint(true);
        (r == PrintResult::Printed ? one.printed : one.failed) = 1;
        return one;
    }
    ScreenRunHost host(*this, source);
    return runContinuousPrint(choice, source.currentPage().bookTypeName,
                              source.currentPage().pageIndex, host, fb);
}

void PrintScreenModel::PrintersChanged() {
    fb.hourglass(true);
    source.reloadCurrentPage();
    ClearAutoPaper(state);
    // The old position may mean another printer in the changed list, so it is dropped before
    // PrintStart.
    state.printerIndex = -1;
    PrintStart();
    fb.hourglass(false);
}

void PrintScreenModel::leave() {
    ClearAutoPaper(state);
    preview = QImage();
    notify();
}

}  // namespace tav
