#pragma once
// TForm1: the main window. It owns the data model and the widgets; every rule lives in core.

#include <QMainWindow>
#include <memory>

#include "document/form2.h"

namespace tav {

class WidgetFeedback;
class CanvasWidget;
class ToolBar1;
class PageRenderer;

class MainWindow : public QMainWindow, public DocumentObserver {
    Q_OBJECT
  public:
    // documentArg: the document named on the command line (may be empty).
    explicit MainWindow(QString documentArg);
    ~MainWindow() override;

    TForm2& model() { return *model_; }

    // The caption follows the document's caption and modified state.
    void notifyDocumentStateChanged() override;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void firstActivation();
    void saveDocument();
    void openDocumentFromMenu();

    std::unique_ptr<WidgetFeedback> feedback_;
    std::unique_ptr<TForm2> model_;
    // Draws the model for every view: the canvas now; the navigator, preview and print later.
    std::unique_ptr<PageRenderer> renderer_;
    CanvasWidget* canvas_ = nullptr;
    ToolBar1* toolBar1_ = nullptr;
    QString documentArg_;
    bool firstActivation_ = true;
};

}  // namespace tav
