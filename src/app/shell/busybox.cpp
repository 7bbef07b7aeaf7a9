#include "shell/busybox.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "shell/screens.h"

namespace tav {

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

    label_ = new QLabel(this);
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
