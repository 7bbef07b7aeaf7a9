#include "shell/cachedtextlabel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tav {

namespace {

// The flags QLabel draws a plain text with: plain text is aligned by its own direction.
int plainTextFlags(const QString& text, Qt::Alignment alignment) {
    const bool rightToLeft = text.isRightToLeft();
    return int(QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight,
                                       alignment)) |
           (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

}  // namespace

void drawPlainLabelText(QPainter& p, const QLabel& label, const QRect& at, const QColor& colour) {
    QStyleOption option;
    option.initFrom(&label);
    p.setFont(label.font());
    // Without a role the style draws with the painter's pen.
    p.setPen(colour.isValid() ? colour : option.palette.color(label.foregroundRole()));
    label.style()->drawItemText(&p, at, plainTextFlags(label.text(), label.alignment()),
                                option.palette, label.isEnabled(), label.text(),
                                colour.isValid() ? QPalette::NoRole : label.foregroundRole());
}

CachedTextLabel::CachedTextLabel(QWidget* parent) : QLabel(parent) {}

void CachedTextLabel::setColours(const QColor& text, const QColor& background) {
    // Painted whole by the label from now on: nothing beneath it is filled first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QColor opaque = background.isValid() ? QColor(background.rgb()) : QColor(Qt::white);
    if (text == text_ && opaque == background_) return;
    text_ = text.isValid() ? text : QColor(Qt::black);
    background_ = opaque;
    update();
}

QColor CachedTextLabel::textColour() const {
    if (text_.isValid()) return text_;
    QStyleOption option;
    option.initFrom(this);
    return option.palette.color(foregroundRole());
}

QColor CachedTextLabel::backgroundColour() const {
    return background_.isValid() ? background_ : palette().color(backgroundRole());
}

bool CachedTextLabel::paintsItself() const {
    // The picture holds the background, so it must be opaque and of one colour; the rest is
    // what QLabel draws with a single call of the style's item text.
    const QBrush background = palette().brush(backgroundRole());
    if (!background_.isValid() &&
        (!autoFillBackground() || background.style() != Qt::SolidPattern || !background.isOpaque()))
        return false;
    // A label holds a text or a picture, never both: setting one clears the other.
    if (text().isEmpty() || frameShape() != QFrame::NoFrame || margin() != 0 || indent() > 0 ||
        wordWrap() || buddy())
        return false;
    if (textInteractionFlags() &
        (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return false;
    return textFormat() == Qt::PlainText ||
           (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

void CachedTextLabel::paintEvent(QPaintEvent* e) {
    if (!paintsItself() || size().isEmpty()) {
        // Colours of its own make the label opaque: what QLabel draws goes on them.
        if (background_.isValid()) QPainter(this).fillRect(rect(), background_);
        QLabel::paintEvent(e);
        return;
    }
    Look look;
    look.text = text();
    look.font = font();
    look.textColour = textColour().rgba();
    look.background = backgroundColour().rgba();
    look.size = size();
    look.ratio = devicePixelRatio();
    look.flags = plainTextFlags(look.text, alignment());
    look.enabled = isEnabled();
    // Drawn as QLabel draws it, on the background the widget fills in below.
    const QImage& shown = pictures_.picture(look, look.size, look.ratio, [&](QImage& picture) {
        picture.fill(QColor::fromRgba(look.background));
        QPainter p(&picture);
        drawPlainLabelText(p, *this, contentsRect(), text_);
    });
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown);
}

}  // namespace tav
