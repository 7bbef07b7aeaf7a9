#include "canvaswidget.h"

#include <QKeyEvent>
#include <QPainter>

namespace tav {

CanvasWidget::CanvasWidget(TForm2& model, QWidget* parent)
    : QWidget(parent), f_(model), renderer_(std::make_unique<PageRenderer>(model)) {
    setObjectName(QStringLiteral("PBMain"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The finished back buffer is painted straight from the renderer, never copied.
    renderer_->presentScreen = [this](const QImage&) { update(); };
}

CanvasWidget::~CanvasWidget() = default;

void CanvasWidget::repaintPage() {
    // A message box shown while a page is drawn runs a nested event loop; a repaint or a
    // resize arriving then must not touch the back buffer the painter is still using.
    if (drawing_) {
        repaintPending_ = true;
        return;
    }
    drawing_ = true;
    do {
        repaintPending_ = false;
        if (renderer_->backBuffer.size() != size() && !size().isEmpty()) {
            f_.view().canvasWidth = width();
            f_.view().canvasHeight = height();
            renderer_->backBuffer =
                QImage(f_.view().canvasWidth, f_.view().canvasHeight, QImage::Format_RGB32);
        }
        renderer_->MPaint(dtScreen);
    } while (repaintPending_);
    drawing_ = false;
}

void CanvasWidget::goToPage(int page) {
    if (page < 0 || page >= f_.book().pageCount || page == f_.book().currentPage) return;
    f_.switchToPage(page, kSideAuto);
    repaintPage();
}

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, renderer_->backBuffer);
}

void CanvasWidget::resizeEvent(QResizeEvent*) {
    repaintPage();
}

void CanvasWidget::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown:
            goToPage(f_.book().currentPage + 1);
            break;
        case Qt::Key_PageUp:
            goToPage(f_.book().currentPage - 1);
            break;
        case Qt::Key_Plus:
            renderer_->ToolButton11Click();
            break;
        case Qt::Key_Minus:
            renderer_->ToolButton12Click();
            break;
        default:
            QWidget::keyPressEvent(e);
    }
}

}  // namespace tav
