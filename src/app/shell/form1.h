#pragma once
// TForm1: the main window. It owns the data model, hosts the three screens between the top
// bar (tabs and book type list `cmbVersion`) and the bottom bar (quit, save, open and the web
// buttons), and runs the start-up, the screen switch `ChangeMenu` and the close.

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>

#include "document/form2.h"
#include "document/observer.h"
#include "shell/firstshow.h"

class QComboBox;
class QTimer;

namespace tav {

class BusyBox;
class ImageLabel;
class RestoreGuard;
class WorkFolderRestore;
class MainPanel;
class Tmoji;
class PageRenderer;
class PhotoSelectScreen;
class QtPrinterLayer;
class WidgetFeedback;

enum ScreenMode : int { smNone = 0, smPrint = 6, smPhotoSelect = 7, smDesign = 8 };

// The free-space warning at start-up: at most 600,000,000 free bytes (a failed query counts
// as 0).
inline bool diskSpaceIsLow(std::uint64_t freeBytes) {
    return freeBytes <= kLowDiskBytes;
}

class TForm1 : public QMainWindow, public DocumentObserver {
    Q_OBJECT
  public:
    using FeedbackFactory = std::function<std::unique_ptr<WidgetFeedback>(QWidget* owner)>;
    // documentArg: the document named on the command line (may be empty). makeFeedback
    // replaces the message boxes and pauses (widget tests); empty: the real ones.
    explicit TForm1(QString documentArg, const FeedbackFactory& makeFeedback = {});
    ~TForm1() override;

    TForm2& model() { return *model_; }
    WidgetFeedback& feedback() { return *feedback_; }
    int screenMode() const { return screenMode_; }
    // The first activation has run to its end: the work folder restored, the document named on
    // the command line opened, the navigator drawn, the photo selection screen shown.
    bool firstActivationDone() const { return firstActivationDone_; }

    // The one switch between the three screens.
    void ChangeMenu(ScreenMode mode);
    // Book type chosen in cmbVersion.
    void cmbVersionCloseUp();
    // The normal close, with the save question.
    void quit() { close(); }
    // Caption: "タヴリオ" or "タヴリオ " + document path.
    void updateCaption();
    // The caption follows the document's path and modified state.
    void notifyDocumentStateChanged() override { updateCaption(); }
    // The navigator highlights the active half of the page made current.
    void notifyCurrentPageChanged(int previous, int current) override;
    // An edit of a page redraws its navigator thumbnail.
    void notifyPageChanged(int page, int flags) override;
    // The photo strip and the photo selection frame's grid follow the photo list.
    void notifyPhotoListChanged() override;

  signals:
    void firstActivationFinished();

  protected:
    void showEvent(QShowEvent* e) override;
    // A close asked for before the first activation has ended is remembered and made then.
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // While the start-up restore runs, or while a page change holds the window, the mouse and
    // keyboard input to the window is dropped.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Holds (or releases) the window's input during work that keeps the thread busy, without
    // disabling its controls (which would repaint each of them twice, greyed and back).
    void holdInput(bool hold);
    bool inputHeld_ = false;
    void FormCreate();
    // The first activation: the navigator laid out and the work folder restored from the
    // event loop, one step per turn (restoreStep), then finishFirstActivation ends the restore
    // and, at the next turn, showFirstScreen shows the photo selection screen.
    void firstActivation();
    void restoreStep();
    void finishFirstActivation(bool restored);
    void showFirstScreen();
    // The first paint's one-off work on the bars and the photo selection screen, made ready
    // for warmUps_ (fonts, pictures, style polish).
    void prepareFirstShow();

    void buildTopBar(QWidget* bar);
    void buildLowBar(QWidget* bar);
    void tabClick(ScreenMode mode);
    void LabelH4Click();
    // Makes the printer layer and connects the print screen to it and to the model.
    void attachPrinters();
    void LabelSaveClick();
    void LabelLoadClick();
    void FormResize();
    // Wires the navigator, the photo strip and the photo selection frame to the window.
    void hostNavigator();
    // RebuildNavigator for the book type in force (start-up, document open, book type change).
    void rebuildNavigator();

    std::unique_ptr<WidgetFeedback> feedback_;
    std::unique_ptr<TForm2> model_;
    std::unique_ptr<PageRenderer> renderer_;  // one renderer for canvas, navigator and print
    std::unique_ptr<QtPrinterLayer> printers_;
    QString documentArg_;
    bool firstActivation_ = true;
    bool firstActivationDone_ = false;
    bool closeRequested_ = false;                 // a close came while the first activation ran
    std::unique_ptr<RestoreGuard> restoreGuard_;  // from the first restore step to the end
    std::unique_ptr<WorkFolderRestore> restore_;
    QTimer* restoreTimer_ = nullptr;  // runs the next restore step
    std::size_t preludeSteps_ = 0;    // warm-up steps run before the restore's first step
    int exposeWaits_ = 0;             // turns that found the window not exposed yet
    FirstShowWarmUp warmUps_;         // run in the restore's turns
    bool keepWorkFolder_ = false;     // the work folder holds work that could not be moved aside
    int screenMode_ = smNone;

    QWidget* tavPanel_ = nullptr;
    QWidget* topMenuPanel_ = nullptr;
    QWidget* lowBarPanel_ = nullptr;
    PhotoSelectScreen* imgFrame1_ = nullptr;
    MainPanel* mainPanel_ = nullptr;
    Tmoji* moji_ = nullptr;  // the text dialog `Tmoji`, made on first use
    BusyBox* gridSet_ = nullptr;
    QComboBox* cmbVersion_ = nullptr;
    ImageLabel* tabPhotos_ = nullptr;  // LabelH2 / imgSentaku
    ImageLabel* tabDesign_ = nullptr;  // LabelH3 / imgDesign
    ImageLabel* tabPrint_ = nullptr;   // LabelH4 / imgPrint
};

}  // namespace tav
