#include "shell/busybox.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>
#include <array>

#include "shell/screens.h"

namespace tav {

namespace {

// The busy text: a page load changes it once per item (the dots) and paints it at once, so each
// text is laid out and drawn once into a picture that later paints only copy.
class BusyText : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        const qreal dpr = devicePixelRatioF();
        Picture* hit = nullptr;
        for (Picture& c : pictures_)
            if (c.text == text() && c.size == size() && c.dpr == dpr && c.font == font()) hit = &c;
        if (!hit) {
            hit = &pictures_[next_++ % pictures_.size()];
            *hit = Picture{text(), size(), dpr, font(), QPixmap(size() * dpr)};
            hit->picture.setDevicePixelRatio(dpr);
            hit->picture.fill(Qt::transparent);
            QPainter p(&hit->picture);
            p.setFont(font());
            style()->drawItemText(&p, contentsRect(),
                                  QStyle::visualAlignment(layoutDirection(), alignment()),
                                  palette(), isEnabled(), text(), foregroundRole());
        }
        QPainter p(this);
        p.drawPixmap(0, 0, hit->picture);
    }

  private:
    struct Picture {
        QString text;
        QSize size;
        qreal dpr = 0;
        QFont font;
        QPixmap picture;
    };
    std::array<Picture, 4> pictures_;  // the texts of one busy path, dots included
    size_t next_ = 0;
};

}  // namespace

BusyBox::BusyBox(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("GridSet"));
    setAccessibleName(QStringLiteral("処理状況"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(201, 201, 201));
    pal.setColor(QPalette::WindowText, QColor(80, 80, 80));
    setPalette(pal);
    setFixedSize(320, 96);

    label_ = new BusyText(this);
    label_->setObjectName(QStringLiteral("GridSetText"));
    label_->setAlignment(Qt::AlignCenter);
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
    auto* barLayout = new QVBoxLayout(barPanel_);
    barLayout->setContentsMargins(4, 4, 4, 4);
    barLayout->addWidget(bar_);
    barPanel_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_, 1);
    layout->addWidget(barPanel_);
    hide();
}

void BusyBox::setText(const QString& text) {
    label_->setText(text);
    label_->setAccessibleDescription(text);
}

QString BusyBox::text() const {
    return label_->text();
}

QFont BusyBox::textFont() const {
    return label_->font();
}

void BusyBox::repaintText() {
    label_->repaint();
}

void BusyBox::updateText() {
    label_->update();
}

void BusyBox::repaintProgress() {
    if (barPanel_->isVisible()) bar_->repaint();
}

void BusyBox::startProgress(int maximum) {
    bar_->setRange(0, maximum > 0 ? maximum : 1);
    bar_->setValue(0);
    barPanel_->show();
}

void BusyBox::stepProgress() {
    if (bar_->value() < bar_->maximum()) bar_->setValue(bar_->value() + 1);
}

void BusyBox::hideProgress() {
    barPanel_->hide();
}

void BusyBox::centre() {
    if (!parentWidget()) return;
    const QSize p = parentWidget()->size();
    move(p.width() / 2 - width() / 2, p.height() / 2 - height() / 2);
}

}  // namespace tav
