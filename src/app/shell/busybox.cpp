#include "shell/busybox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>

#include "shell/cachedtextlabel.h"
#include "shell/screens.h"

namespace tav {

namespace {

// The box's place in the window: a widget without a layout and without a picture of its own,
// always shown, of the box's size while the box is shown and of no size otherwise (so it lies
// over nothing). Showing or hiding a direct child of the main window makes the window lay out
// all its parts again (its layout cannot tell the box is not one of them); a child of this
// holder only tells the holder, which has nothing to lay out, and resizing the holder tells
// nobody.
QWidget* holderIn(QWidget* window) {
    if (!window) return nullptr;
    auto* holder = new QWidget(window);
    holder->setObjectName(QStringLiteral("GridSetPlace"));
    holder->setAccessibleName(QStringLiteral("処理状況の場所"));
    holder->resize(0, 0);
    // The box covers it wholly whenever it has a size: nothing beneath it is painted then.
    holder->setAttribute(Qt::WA_OpaquePaintEvent);
    return holder;
}

// The box's text: a label for what it says (to screen readers and scripts) and for its place;
// the box draws it in its own picture, beneath the label, which paints nothing.
class BoxText : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

BusyBox::BusyBox(QWidget* window) : QFrame(holderIn(window)) {
    holder_ = window ? parentWidget() : nullptr;
    setObjectName(QStringLiteral("GridSet"));
    setAccessibleName(QStringLiteral("処理状況"));
    setFrameShape(QFrame::Box);
    // The box paints all of itself, its grey included, from one picture per look: the box,
    // its frame and its text drawn as widgets of their own took three painters and two fills
    // of its whole area at every page change.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(201, 201, 201));
    pal.setColor(QPalette::WindowText, QColor(80, 80, 80));
    setPalette(pal);
    setFixedSize(320, 96);

    label_ = new BoxText(this);
    label_->setObjectName(QStringLiteral("GridSetText"));
    label_->setAlignment(Qt::AlignCenter);
    // Its changes are painted by the box, where they are: a new text would have the whole
    // label painted again.
    label_->setUpdatesEnabled(false);
    label_->setAccessibleName(QStringLiteral("処理中の作業"));
    QFont f = label_->font();
    f.setBold(true);
    f.setPixelSize(16);
    label_->setFont(f);

    barPanel_ = new QWidget(this);
    barPanel_->setObjectName(QStringLiteral("PanelPBar"));
    fillBackground(barPanel_, QColor(255, 251, 240));
    bar_ = new QProgressBar(barPanel_);
    bar_->setObjectName(QStringLiteral("PBar"));
    bar_->setAccessibleName(QStringLiteral("進み具合"));
    bar_->setTextVisible(false);
    barPanel_->hide();
    placeParts();
    hide();
}

void BusyBox::paintEvent(QPaintEvent*) {
    updateLabel();
    Look look;
    look.text = text_;
    look.font = label_->font();
    look.textRect = label_->geometry();
    look.size = size();
    look.ratio = devicePixelRatio();
    look.enabled = isEnabled();
    // The text is shown again and again with a few looks (the dots of a load step once per
    // item): the pictures of the last few are kept.
    const QImage& shown = pictures_.picture(look, look.size, look.ratio, [&](QImage& picture) {
        picture.fill(palette().color(QPalette::Window));
        QPainter p(&picture);
        drawFrame(&p);
        if (!look.text.isEmpty())
            drawPlainLabelText(p, *label_,
                               label_->contentsRect().translated(look.textRect.topLeft()));
    });
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown);
}

void BusyBox::placeParts() {
    // Placed by hand rather than by a layout: a layout asks the label for its size hint, which
    // shapes the text, each time the box is shown with a new text. The box has a fixed size,
    // so the places depend only on whether the bar is shown.
    constexpr int kMargin = 9, kSpacing = 6, kBarMargin = 4;  // a child widget's layout
    const QRect inside = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (barPanel_->isHidden()) {
        label_->setGeometry(inside);
        return;
    }
    const int barHeight = bar_->sizeHint().height() + 2 * kBarMargin;
    const QRect panel(inside.left(), inside.bottom() + 1 - barHeight, inside.width(), barHeight);
    barPanel_->setGeometry(panel);
    bar_->setGeometry(kBarMargin, kBarMargin, panel.width() - 2 * kBarMargin,
                      panel.height() - 2 * kBarMargin);
    label_->setGeometry(inside.adjusted(0, 0, 0, -(barHeight + kSpacing)));
}

QRect BusyBox::textArea(const QString& text) {
    if (text.isEmpty()) return QRect();
    const QRect at = label_->geometry();  // the label has no margins
    return areas_.get({text, at}, [&] {
        constexpr int kInk = 3;  // bold letters and antialiasing reach past the advance
        return QFontMetrics(label_->font())
                   .boundingRect(at, int(label_->alignment()), text)
                   .adjusted(-kInk, -kInk, kInk, kInk) &
               at;
    });
}

void BusyBox::takeText(const QString& text) {
    if (text == text_) return;
    textChange_ = QRegion(textArea(text_)) | textArea(text);
    text_ = text;
}

void BusyBox::updateLabel() {
    if (label_->text() == text_) return;
    label_->setText(text_);
    label_->setAccessibleDescription(text_);
}

void BusyBox::setText(const QString& text) {
    takeText(text);
    updateLabel();
}

void BusyBox::stepText(const QString& text) {
    takeText(text);
    update(textChange_);
}

QString BusyBox::text() const {
    return text_;
}

QFont BusyBox::textFont() const {
    return label_->font();
}

void BusyBox::repaintText() {
    repaint(textChange_);
}

void BusyBox::repaintProgress() {
    if (barPanel_->isVisible()) bar_->repaint();
}

void BusyBox::startProgress(int maximum) {
    bar_->setRange(0, maximum > 0 ? maximum : 1);
    bar_->setValue(0);
    barPanel_->show();
    placeParts();
}

void BusyBox::stepProgress() {
    if (bar_->value() < bar_->maximum()) bar_->setValue(bar_->value() + 1);
}

void BusyBox::hideProgress() {
    barPanel_->hide();
    placeParts();
}

void BusyBox::centre() {
    QWidget* placed = holder_ ? holder_ : this;
    if (!placed->parentWidget()) return;
    const QSize p = placed->parentWidget()->size();
    placed->move(p.width() / 2 - width() / 2, p.height() / 2 - height() / 2);
}

void BusyBox::showEvent(QShowEvent* e) {
    if (holder_) holder_->resize(size());
    QFrame::showEvent(e);
}

void BusyBox::hideEvent(QHideEvent* e) {
    // A step taken since the last paint is not painted now.
    updateLabel();
    if (holder_) holder_->resize(0, 0);
    QFrame::hideEvent(e);
}

QPoint BusyBox::placeInWindow() const {
    return holder_ ? holder_->pos() : pos();
}

void BusyBox::bringToFront() {
    if (holder_) holder_->raise();
    raise();
}

}  // namespace tav
