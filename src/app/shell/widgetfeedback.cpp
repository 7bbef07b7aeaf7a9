#include "shell/widgetfeedback.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include "shell/busybox.h"
#include "tavdef.h"

namespace tav {

WidgetFeedback::WidgetFeedback(QWidget* owner) : owner_(owner) {}

void WidgetFeedback::showmess(const QString& t) {
    QMessageBox::information(owner_, kAppTitle, t);
}
// Information and warning boxes answer with a single Yes button (はい); the plain box of
// showmess keeps its OK.
void WidgetFeedback::information(const QString& t) {
    QMessageBox::information(owner_, kAppTitle, t, QMessageBox::Yes);
}
void WidgetFeedback::warning(const QString& t) {
    QMessageBox::warning(owner_, kAppTitle, t, QMessageBox::Yes);
}
bool WidgetFeedback::confirm(const QString& t) {
    return QMessageBox::question(owner_, kAppTitle, t, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
void WidgetFeedback::errorBox(const QString& t) {
    QMessageBox::critical(owner_, kAppTitle, t);
}

namespace {

// A message without the dots and spaces that step at its end while a load runs.
QStringView messageStem(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == u'.' || text[n - 1] == u' ')) --n;
    return QStringView(text).left(n);
}

// No screen shows more than this often.
constexpr qint64 kFrameMs = 16;

}  // namespace

void WidgetFeedback::setBusyText(const QString& t) {
    if (!box_ || box_->text() == t) return;
    const bool sameMessage = messageStem(box_->text()) == messageStem(t);
    // The dots of one message step once per item of a page load, far more often than a screen
    // can show: within a frame of the last paint they are painted with the next turn of the
    // event loop. Any other text is painted at once, and only the text.
    if (box_->isVisible() && sameMessage && sinceTextPaint_.isValid() &&
        sinceTextPaint_.elapsed() < kFrameMs) {
        box_->stepText(t);
        return;
    }
    box_->setText(t);
    if (!box_->isVisible()) return;
    box_->repaintText();
    sinceTextPaint_.start();
}

void WidgetFeedback::busyOn() {
    if (!box_) return;
    const bool shown = box_->isVisible();
    const QPoint at = box_->placeInWindow();
    box_->centre();
    box_->show();
    box_->bringToFront();
    // A box already on the screen in its place shows what it holds: its text and progress
    // are painted when they change.
    if (!shown || box_->placeInWindow() != at) repaintBox();
}

void WidgetFeedback::busyOff() {
    if (box_) box_->hide();
}

void WidgetFeedback::progressStart(int maximum) {
    if (!box_) return;
    box_->startProgress(maximum);
    repaintBox();
}

void WidgetFeedback::progressStep() {
    if (!box_) return;
    box_->stepProgress();
    if (box_->isVisible()) box_->repaintProgress();
}

void WidgetFeedback::progressHide() {
    if (!box_) return;
    box_->hideProgress();
    repaintBox();  // a box that stays shown is seen without its bar at once
}

void WidgetFeedback::repaintBox() {
    if (!box_->isVisible()) return;
    box_->repaint();
    sinceTextPaint_.start();
}

void WidgetFeedback::hourglass(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetFeedback::pause(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // "タヴリオファイル(*.tvx)|*.tvx": the text already names its pattern.
        const QString pattern = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        filters << (parts[i].endsWith(pattern) ? parts[i] : parts[i] + pattern);
    }
    return filters.join(QStringLiteral(";;"));
}

bool WidgetFeedback::fileDialog(bool save, const QString& filter, const QString& defaultExt,
                                const QString& initialPath, QString& chosenPath) {
    const QString joined = qtFileFilter(filter);
    QString path =
        save ? QFileDialog::getSaveFileName(owner_, QStringLiteral("名前を付けて保存"), initialPath,
                                            joined)
             : QFileDialog::getOpenFileName(owner_, QStringLiteral("開く"), initialPath, joined);
    if (path.isEmpty()) return false;
    if (save && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultExt;
    chosenPath = path;
    return true;
}

}  // namespace tav
