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

void drawPlainLabelText(QPainter& p, const QLabel& label, const QRect& at) {
    QStyleOption option;
    option.initFrom(&label);
    p.setFont(label.font());
    p.setPen(option.palette.color(label.foregroundRole()));
    label.style()->drawItemText(&p, at, plainTextFlags(label.text(), label.alignment()),
                                option.palette, label.isEnabled(), label.text(),
                                label.foregroundRole());
}

CachedTextLabel::CachedTextLabel(QWidget* parent) : QLabel(parent) {}

bool CachedTextLabel::paintsItself() const {
    // The picture holds the background, so it must be opaque and of one colour; the rest is
    // what QLabel draws with a single call of the style's item text.
    const QBrush background = palette().brush(backgroundRole());
    if (!autoFillBackground() || background.style() != Qt::SolidPattern || !background.isOpaque())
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
        QLabel::paintEvent(e);
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    Look look;
    look.text = text();
    look.font = font();
    look.textColour = option.palette.color(foregroundRole()).rgba();
    look.background = palette().color(backgroundRole()).rgba();
    look.size = size();
    look.ratio = devicePixelRatio();
    look.flags = plainTextFlags(look.text, alignment());
    look.enabled = isEnabled();
    // Drawn as QLabel draws it, on the background the widget fills in below.
    const QImage& shown = pictures_.picture(look, look.size, look.ratio, [&](QImage& picture) {
        picture.fill(QColor::fromRgba(look.background));
        QPainter p(&picture);
        drawPlainLabelText(p, *this, contentsRect());
    });
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown);
}

}  // namespace tav
