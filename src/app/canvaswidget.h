#pragma once
// The page canvas PBMain: owns the back buffer, has the shared PageRenderer draw the current
// page into it at the widget's size, repaints when the model says the current page, the tool or the
// page's look changed, and offers page and zoom keys until the full editing tools arrive.

#include <QWidget>

#include "document/observer.h"
#include "render/pagerenderer.h"

namespace tav {

class CanvasWidget : public QWidget, public DocumentObserver {
    Q_OBJECT
  public:
    // Subscribes to the model's notices until destroyed; the model and the renderer (which
    // draws that model) outlive the canvas.
    CanvasWidget(TForm2& model, PageRenderer& renderer, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    // Saves the current page, moves to page index `page` (0..16) and loads it.
    void goToPage(int page);
    void repaintPage();

    void notifyPageChanged(int page, int flags) override;
    void notifyCurrentPageChanged(int previous, int current) override;
    void notifyToolChanged(ToolMode tool) override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

  private:
    // Repaints once, after the operation that sent the notices has returned.
    void scheduleRepaint();

    TForm2& f_;
    PageRenderer& renderer_;
    QImage backBuffer_;              // the paint box's picture, RGB32 at the widget's size
    bool drawing_ = false;           // MPaint is running (possibly inside a message box's loop)
    bool repaintPending_ = false;    // a repaint or resize arrived meanwhile
    bool repaintScheduled_ = false;  // a repaint waits in the event queue
};

}  // namespace tav
