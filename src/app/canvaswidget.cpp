#include "canvaswidget.h"

#include <QKeyEvent>
#include <QPainter>

#include "edit/toolvalues.h"

namespace tav {

CanvasWidget::CanvasWidget(TForm2& model, PageRenderer& renderer, QWidget* parent)
    : QWidget(parent), f_(model), renderer_(renderer) {
    setObjectName(QStringLiteral("PBMain"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    f_.addObserver(this);
}

CanvasWidget::~CanvasWidget() {
    f_.removeObserver(this);
}

void CanvasWidget::notifyPageChanged(int page, int) {
    if (page == f_.book().currentPage) scheduleRepaint();
}

void CanvasWidget::notifyCurrentPageChanged(int, int) {
    scheduleRepaint();
}

void CanvasWidget::notifyToolChanged(ToolMode) {
    scheduleRepaint();
}

void CanvasWidget::scheduleRepaint() {
    if (repaintScheduled_) return;
    repaintScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintScheduled_ = false;
            repaintPage();
        },
        Qt::QueuedConnection);
}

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
        if (backBuffer_.size() != size() && !size().isEmpty()) {
            f_.view().canvasWidth = width();
            f_.view().canvasHeight = height();
            backBuffer_ =
                QImage(f_.view().canvasWidth, f_.view().canvasHeight, QImage::Format_RGB32);
        }
        PrepareToolValues(f_);
        renderer_.MPaint(RenderTarget::screen(backBuffer_));
    } while (repaintPending_);
    drawing_ = false;
    // The finished back buffer is painted straight from the renderer, never copied.
    update();
}

void CanvasWidget::goToPage(int page) {
    if (page < 0 || page >= f_.book().pageCount || page == f_.book().currentPage) return;
    f_.switchToPage(page, kSideAuto);
}

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, backBuffer_);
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
            f_.ToolButton11Click();
            break;
        case Qt::Key_Minus:
            f_.ToolButton12Click();
            break;
        default:
            QWidget::keyPressEvent(e);
    }
}

}  // namespace tav
