/*
 * Pointer handlers pick the picture: they set frame_ through setFrame, whose update() queues the
 * paint that draws it. Each then passes the event to QAbstractButton, which tracks the press and
 * emits clicked. Being held stops only these handlers, so a direct setFrame still changes a held
 * button.
 */
#include "shell/imagelabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tav {

ImageLabel::ImageLabel(ButtonArt art, const QString& objectName, const QString& hint,
                       bool handlesRelease, QWidget* parent)
    : QAbstractButton(parent), art_(art), handlesRelease_(handlesRelease) {
    setObjectName(objectName);
    setToolTip(hint);
    setAccessibleName(hint);
    setText(buttonArtCaption(art));  // what a screen reader says besides the name
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(buttonArtSize(art));
    setAttribute(Qt::WA_Hover, true);
}

QSize ImageLabel::sizeHint() const {
    return buttonArtSize(art_);
}

void ImageLabel::setFrame(int frame) {
    if (frame == frame_) return;
    frame_ = frame;
    update();
}

void ImageLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, buttonArtFrame(art_, frame_, devicePixelRatioF()));
    if (hasFocus()) {  // keyboard focus: a dotted line inside the picture
        QPen pen(QColor(230, 140, 40), 1, Qt::DotLine);
        p.setPen(pen);
        // drawRect reaches one pixel past the rectangle's width and height, hence 3 against 2: at
        // width 100 the line runs from column 2 to 97, two free on each side.
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void ImageLabel::enterEvent(QEnterEvent* e) {
    if (!held_) setFrame(2);
    QAbstractButton::enterEvent(e);
}

void ImageLabel::leaveEvent(QEvent* e) {
    if (!held_) setFrame(0);
    QAbstractButton::leaveEvent(e);
}

void ImageLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !held_) setFrame(1);
    QAbstractButton::mousePressEvent(e);
}

void ImageLabel::mouseReleaseEvent(QMouseEvent* e) {
    // Reset before the base class emits clicked, so a frame set by a click handler stays.
    if (e->button() == Qt::LeftButton && handlesRelease_ && !held_) setFrame(0);
    QAbstractButton::mouseReleaseEvent(e);
}

void ImageLabel::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat is excluded so that holding Return clicks once; Space goes to the base class.
    if (!e->isAutoRepeat() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

bool ImageLabel::hitButton(const QPoint& pos) const {
    return rect().contains(pos);  // the whole picture, transparent corners included
}

}  // namespace tav
