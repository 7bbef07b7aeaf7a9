#pragma once
// The page canvas PBMain: shows the back buffer that core's PageRenderer draws, keeps the
// buffer at the widget's size, and offers page and zoom keys until the full editing tools
// arrive.

#include <QWidget>
#include <memory>

#include "render/pagerenderer.h"

namespace tav {

class CanvasWidget : public QWidget {
    Q_OBJECT
  public:
    explicit CanvasWidget(TForm2& model, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    // Saves the current page, moves to page index `page` (0..16) and loads it.
    void goToPage(int page);
    void repaintPage();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

  private:
    TForm2& f_;
    std::unique_ptr<PageRenderer> renderer_;
    bool drawing_ = false;         // MPaint is running (possibly inside a message box's loop)
    bool repaintPending_ = false;  // a repaint or resize arrived meanwhile
};

}  // namespace tav
