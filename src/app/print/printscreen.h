#pragma once
// The print screen panel `prt`: the step column `Panel16` on the left (printer and paper,
// the printer's own set-up dialog, the print button with its continuous odd / even runs, and
// the PDF export) and the sheet preview `PrtFrame` on the right. The widgets are thin: every
// event goes to the core PrintScreenModel, and the column and preview show its state after
// each change.
//
// The preview is rebuilt on every change of printer, paper, page, side or book type. While the
// screen is shown, the system's printer list is polled on a worker thread (CUPS answers
// synchronously, and a slow scheduler must not stall the window); a printer added or removed
// rebuilds the lists and the preview.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "document/observer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QThread;
class QTimer;

namespace tav {

class ImageLabel;
class PrinterLayer;
class PrintPageSource;
class PrintScreenModel;
class TForm2;
class UserFeedback;

// What stops the print screen before it opens: empty when the current printer can be used,
// "プリンタがインストールされていません" when the system has no printer, "プリンタエラー"
// when the printer layer fails otherwise.
QString printerProblem(PrinterLayer& printers);

class PrintScreen : public QWidget, public DocumentObserver {
    Q_OBJECT
  public:
    explicit PrintScreen(QWidget* parent);
    ~PrintScreen() override;

    // Connects the screen to its printer, the page pictures and the user feedback; until then
    // the column stays empty. The screen keeps the source.
    void attach(PrinterLayer& printer, std::unique_ptr<PrintPageSource> source,
                UserFeedback& feedback);
    PrintScreenModel* model() const { return model_.get(); }
    // Page and side changes of the document rebuild the preview while the screen is shown.
    void observe(TForm2& document);

    QWidget* previewFrame() const;

    // Empty when a printer can be used, else the message to show (printerProblem of the
    // window's printer layer; replaceable for tests).
    std::function<QString()> printerCheck;
    // Replaces the print set-up of prepare() (tests of the window frame); firstVisit is true
    // until it has run once.
    std::function<void(bool firstVisit)> printStart;
    // The printer's own set-up dialog; true when confirmed.
    std::function<bool(QWidget* parent)> setupDialog;
    // The system's printer names; called on a worker thread by the poll, so it must not touch
    // the printer layer's state.
    std::function<QStringList()> listPrinters;
    int pollIntervalMs = 2000;
    // Writes the whole book to a PDF file; false when it could not (the message is shown).
    std::function<bool(const QString& path)> exportPdf;
    // Where the PDF file dialog starts.
    std::function<QString()> pdfStartPath;

    // Entering the print screen: the set-up and preview are built (on the first visit with
    // the paper chosen for the page).
    void prepare();
    // Leaving the print screen: paper list hidden, preview picture cleared, the paper chosen
    // anew on the next visit.
    void leave();
    bool visited() const { return visited_; }

    // A poll's answer: when the list differs from the one the column shows, the printers
    // changed (PrintersChanged).
    void printerListPolled(const QStringList& names);

    void notifyCurrentPageChanged(int previous, int current) override;

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void buildColumn(QWidget* column);
    // Shows the model's state in the column and the preview.
    void refresh();
    void rebuild();  // PrintStart and the status of its printer
    // Runs a model operation that rebuilds the lists and the sheet (one or more PrintStart),
    // as work of the model (Busy) and counted in builds_. Every such operation goes through
    // here, so a page change noticed before it does not rebuild the screen a second time.
    void rebuilding(const std::function<void()>& op);
    void printerLabelClick();
    void paperLabelClick();
    void papreComboActivated(int index);
    void printerComboActivated(int index);
    void CB1Clicked(bool checked);
    void initLabelClick();
    void printLabelClick();
    void pdfLabelClick();
    void startPoll();
    void setPaperLabelHover(bool on);

    // Work of the model is running: notices and polls that arrive meanwhile (from the page
    // switches of a run, or a message box's event loop) are left alone.
    class Busy;
    int busy_ = 0;
    int builds_ = 0;           // rebuilding() operations so far
    int pendingRebuild_ = -1;  // builds_ when a page change asked for a rebuild
    bool visited_ = false;

    std::unique_ptr<PrintPageSource> source_;
    std::unique_ptr<PrintScreenModel> model_;
    UserFeedback* feedback_ = nullptr;
    PrinterLayer* printer_ = nullptr;
    TForm2* document_ = nullptr;

    QTimer* poll_ = nullptr;
    QThread* pollThread_ = nullptr;

    QWidget* panel16_ = nullptr;
    QPushButton* printerLabel_ = nullptr;
    QComboBox* printerCombo_ = nullptr;
    QCheckBox* cb1_ = nullptr;
    QPushButton* paperLabel_ = nullptr;
    QComboBox* papreCombo_ = nullptr;
    ImageLabel* initLabel_ = nullptr;
    ImageLabel* printLabel_ = nullptr;
    ImageLabel* pdfLabel_ = nullptr;
    QCheckBox* chkPrintCont_ = nullptr;
    QRadioButton* rdoOdd_ = nullptr;
    QRadioButton* rdoEven_ = nullptr;
    QScrollArea* prtFrame_ = nullptr;
    QLabel* printImage_ = nullptr;
};

}  // namespace tav
