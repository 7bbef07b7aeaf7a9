#include "canvaswidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "edit/mojiinput.h"
#include "edit/toolvalues.h"
#include "editor/alignmentmenu.h"
#include "imaging/parallel.h"
#include "navigator/photostrip.h"

namespace tav {

namespace {

// The property fields that edit numbers: in them Delete and Backspace edit the field.
bool isNumberField(const QWidget* w) {
    static const QStringList kNames = {
        QStringLiteral("edtPlaceX"),     QStringLiteral("edtPlaceY"), QStringLiteral("edtWidth"),
        QStringLiteral("edtHeight"),     QStringLiteral("edtAngle"),  QStringLiteral("cmbFontSize"),
        QStringLiteral("cmbRowInterval")};
    // An editable combo box's line edit stands for its box.
    for (int depth = 0; w && depth < 2; ++depth, w = w->parentWidget())
        if (kNames.contains(w->objectName())) return true;
    return false;
}

// A control with a context menu of its own for the menu key (cut, copy, paste).
bool editsText(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (w && (w->inherits("QTextEdit") || w->inherits("QPlainTextEdit")));
}

bool isMenuKey(const QKeyEvent* k) {
    return k->key() == Qt::Key_Menu ||
           (k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier);
}

}  // namespace

class CanvasWidget::Host : public EditingHost {
  public:
    explicit Host(CanvasWidget& c) : c_(c) {}
    void openTextDialog(int index) override {
        // The dialog opens after the press has returned, so the release that follows reaches
        // the canvas and not the dialog.
        QPointer<CanvasWidget> canvas(&c_);
        QMetaObject::invokeMethod(
            &c_,
            [canvas, index] {
                if (canvas && canvas->textEditor) canvas->textEditor(index);
            },
            Qt::QueuedConnection);
    }
    void focusPhotoStrip() override {
        if (auto* strip = c_.window()->findChild<QWidget*>(QStringLiteral("DG"))) strip->setFocus();
    }
    void setCanvasCursor(CanvasCursor cursor) override {
        if (cursor == CanvasCursor::ResizeDiagonal)
            c_.setCursor(Qt::SizeFDiagCursor);
        else
            c_.unsetCursor();
    }
    void setPopupMenuEnabled(bool on) override { c_.popupMenuEnabled_ = on; }
    void showSelectionProperties() override { emit c_.selectionPropertiesRequested(); }
    void clearFontSizeBox() override { emit c_.fontSizeBoxCleared(); }
    bool propertyFieldHasFocus() const override {
        return isNumberField(QApplication::focusWidget());
    }
    void toggleGuides() override {
        c_.renderer_.guidesHidden = !c_.renderer_.guidesHidden;
        c_.scheduleRepaint();
    }

  private:
    CanvasWidget& c_;
};

CanvasWidget::CanvasWidget(TForm2& model, PageRenderer& renderer, QWidget* parent)
    : QWidget(parent),
      f_(model),
      renderer_(renderer),
      host_(std::make_unique<Host>(*this)),
      editing_(model, *host_) {
    setObjectName(QStringLiteral("PBMain"));
    setAccessibleName(QStringLiteral("ページ"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    popupMenu_ = new AlignmentMenu(model, this);
    textEditor = [this](int index) { openPlainTextBox(index); };
    f_.addObserver(this);
    qApp->installEventFilter(this);
}

CanvasWidget::~CanvasWidget() {
    qApp->removeEventFilter(this);
    f_.removeObserver(this);
}

void CanvasWidget::openPlainTextBox(int index) {
    // The text dialog takes this place once it exists.
    if (index < 1 || index > f_.list().High() || f_.list().items[index].kind != kText) return;
    QString text = f_.list().items[index].text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bool ok = false;
    const QString result = QInputDialog::getMultiLineText(this, QStringLiteral("文字の入力"),
                                                          QStringLiteral("文字"), text, &ok);
    if (ok) setItemText(f_, index, toCrLfText(result));
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    releasedForMenu_ = false;
    editing_.press(p.x(), p.y(), e->modifiers());
    if (e->button() == Qt::RightButton && popupMenuEnabled_) {
        // The right button on an item: the press ends as a click at its point and the menu
        // opens there, taking the real release.
        releasedForMenu_ = true;
        editing_.release(p.x(), p.y());
        popupMenu_->popup(e->globalPosition().toPoint());
    }
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    editing_.move(p.x(), p.y());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (releasedForMenu_) {
        releasedForMenu_ = false;
        return;
    }
    const QPoint p = e->position().toPoint();
    editing_.release(p.x(), p.y());
}

void CanvasWidget::contextMenuEvent(QContextMenuEvent* e) {
    // The mouse's menu request follows the right-button press, which has opened the menu
    // already (or found no item); other requests come from the keyboard or assistive tools.
    if (e->reason() == QContextMenuEvent::Mouse || popupMenuFromKeyboard())
        e->accept();
    else
        e->ignore();
}

bool CanvasWidget::popupMenuFromKeyboard() {
    // From the keyboard the commands are offered whenever something is selected (Ctrl+A
    // selects without a press on an item).
    if (!isVisible() || !f_.list().anySelected) return false;
    // At the centre of the selection, kept inside the canvas.
    const UnitRect r = f_.SelectMaxRect();
    const double amp = f_.view().amp();
    const QPoint centre(f_.view().cPosX() + Round(amp * (r.left + r.right) / 2.0),
                        f_.view().cPosY() + Round(amp * (r.top + r.bottom) / 2.0));
    const QPoint at(qBound(0, centre.x(), qMax(0, width() - 1)),
                    qBound(0, centre.y(), qMax(0, height() - 1)));
    popupMenu_->popup(mapToGlobal(at));
    popupMenu_->setActiveAction(popupMenu_->actions().value(0));
    return true;
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    editing_.doubleClick(p.x(), p.y(), e->modifiers());
}

void CanvasWidget::dragEnterEvent(QDragEnterEvent* e) {
    dragMoveEvent(e);
}

void CanvasWidget::dragMoveEvent(QDragMoveEvent* e) {
    // Only a photo of the strip with a valid current row is taken.
    if (PhotoStrip::isPhotoStripDrag(e->mimeData()) && editing_.canDropPhoto())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CanvasWidget::dropEvent(QDropEvent* e) {
    if (!PhotoStrip::isPhotoStripDrag(e->mimeData()) || !editing_.canDropPhoto()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    const QPoint p = e->position().toPoint();
    editing_.dropPhoto(p.x(), p.y());
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != window()) return false;  // dialogs and other windows keep their keys
    // A key event not taken by a control travels on to its parents: handled at the first.
    // The record lasts until the event loop runs again, which every new input event needs.
    if (event == lastKey_ && lastKeyReceiver_ && lastKeyReceiver_ != watched &&
        lastKeyReceiver_->isWidgetType() &&
        w->isAncestorOf(static_cast<QWidget*>(lastKeyReceiver_.data())))
        return false;
    lastKey_ = event;
    lastKeyReceiver_ = watched;
    QMetaObject::invokeMethod(
        this, [this] { lastKey_ = nullptr; }, Qt::QueuedConnection);
    auto* k = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        editing_.keyUp();
        return false;
    }
    // The menu key (or Shift+F10) opens the alignment commands wherever the focus is, unless
    // a text box has it and offers its own menu.
    if (isMenuKey(k) && !editsText(QApplication::focusWidget()) && popupMenuFromKeyboard())
        return true;
    return editing_.keyDown(k->key(), k->modifiers());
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
            // A repaint made since it was scheduled has drawn what it was for.
            if (!repaintScheduled_) return;
            repaintScheduled_ = false;
            repaintPage();
        },
        Qt::QueuedConnection);
}

void CanvasWidget::repaintPage() {
    drawPage(true);
}

void CanvasWidget::drawPage(bool mayDefer) {
    // A message box shown while a page is drawn runs a nested event loop; a repaint or a
    // resize arriving then must not touch the back buffer the painter is still using.
    if (drawing_) {
        repaintPending_ = true;
        return;
    }
    // This repaint draws the model as it is now, so one still waiting in the queue (a page
    // change notices the canvas and then has it repainted at once) has nothing left to do.
    repaintScheduled_ = false;
    drawing_ = true;
    QRegion changed;
    do {
        repaintPending_ = false;
        if (backBuffer_.size() != size() && !size().isEmpty()) {
            f_.view().canvasWidth = width();
            f_.view().canvasHeight = height();
            backBuffer_ =
                QImage(f_.view().canvasWidth, f_.view().canvasHeight, QImage::Format_RGB32);
        }
        PrepareToolValues(f_);
        // A page change's photos are written once, into the window as it is painted.
        renderer_.deferScreenFill = mayDefer;
        renderer_.MPaint(RenderTarget::screen(backBuffer_));
        renderer_.deferScreenFill = false;
        changed += renderer_.lastScreenChange();
    } while (repaintPending_);
    drawing_ = false;
    // Painted where it changed, from the back buffer and the pixels the renderer keeps
    // pending for the window.
    update(changed);
}

void CanvasWidget::prepareForPageLoad() {
    if (isVisible()) renderer_.renderScreenPhotosDuringNextLoad();
}

void CanvasWidget::goToPage(int page) {
    if (page < 0 || page >= f_.book().pageCount || page == f_.book().currentPage) return;
    prepareForPageLoad();
    f_.switchToPage(page, kSideAuto);
}

namespace {

// The window's backing store where this paint may write without the painter: its picture, the
// widget's place in it, and the part of the widget to be painted (widget coordinates). Only
// where the painter would have made the same bytes: a raster backing store image of the
// window's size at pixel ratio 1 in a 32-bit format (the canvas is opaque, so its bytes are the
// same in all of them), the widget painted whole within it at its place in the window, and
// nowhere outside the painter's own clip. Empty (no picture) when any of that does not hold;
// the caller then draws through the painter.
struct StoreArea {
    QImage* store = nullptr;
    QPoint offset;
    QRegion region;
};

StoreArea storeArea(QPainter& p, QWidget& w, const QRegion& region) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return {};
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return {};
    auto* store = static_cast<QImage*>(device);
    const QImage::Format format = store->format();
    const QPoint offset = w.mapTo(w.window(), QPoint(0, 0));
    if (store->devicePixelRatio() != 1.0 || store->size() != w.window()->size() ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !p.transform().isIdentity() || !store->rect().contains(w.rect().translated(offset)))
        return {};
    QRegion area = region.intersected(w.rect());
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty()) area &= clip.translated(-offset);
    return {store, offset, area};
}

// The widget's part of the backing store as a picture of its own, written in place. The
// painter keeps the store's pixel address; reading it without a detach keeps it valid.
QImage widgetPicture(const StoreArea& a, QSize size) {
    uchar* bits = const_cast<uchar*>(a.store->constBits());
    const qsizetype stride = a.store->bytesPerLine();
    return QImage(bits + a.offset.y() * stride + a.offset.x() * 4, size.width(), size.height(),
                  stride, QImage::Format_RGB32);
}

// Copies `region` of the back buffer into the backing store, the rows split over the cores.
void copyToStore(const StoreArea& a, const QRegion& region, const QImage& src) {
    if (src.format() != QImage::Format_RGB32) return;
    const QRegion target = (region & src.rect()).translated(a.offset);
    uchar* dst = const_cast<uchar*>(a.store->constBits());
    const qsizetype dstStride = a.store->bytesPerLine(), srcStride = src.bytesPerLine();
    const uchar* from = src.constBits();
    // One parallel step for all of it: the region of a page change is many small rectangles.
    forEachRegionBand(target, [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dst + y * dstStride + r.left() * 4,
                        from + (y - a.offset.y()) * srcStride + (r.left() - a.offset.x()) * 4,
                        size_t(r.width()) * 4);
    });
}

}  // namespace

void CanvasWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const StoreArea area = backBuffer_.format() == QImage::Format_RGB32
                               ? storeArea(p, *this, e->region())
                               : StoreArea{};
    const QRegion pending = drawing_ ? QRegion() : renderer_.pendingScreenArea();
    if (area.store && !pending.isEmpty()) {
        // The last repaint's new pixels go straight into the window: they were left out of
        // the back buffer, which has the rest.
        QImage shown = widgetPicture(area, size());
        if (renderer_.drawPendingScreen(shown, area.region & pending)) {
            copyToStore(area, area.region - pending, backBuffer_);
            return;
        }
    }
    if (!pending.isEmpty() && !renderer_.settlePendingScreen(backBuffer_)) {
        // The page's frame changed before its pixels were shown: drawn anew, all of it.
        drawPage(false);
    }
    // The part to be painted, copied on all cores where it can be.
    if (area.store)
        copyToStore(area, area.region, backBuffer_);
    else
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
