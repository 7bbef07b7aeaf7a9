#include "mainwindow.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QThread>

namespace tav {

// UserFeedback over message boxes, the wait cursor and the file dialogs.
class WidgetFeedback : public UserFeedback {
public:
    explicit WidgetFeedback(QWidget* owner) : owner_(owner) {}
    void showmess(const QString& t) override { QMessageBox::information(owner_, kAppTitle, t); }
    void information(const QString& t) override { QMessageBox::information(owner_, kAppTitle, t); }
    void warning(const QString& t) override { QMessageBox::warning(owner_, kAppTitle, t); }
    bool confirm(const QString& t) override {
        return QMessageBox::question(owner_, kAppTitle, t, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    void errorBox(const QString& t) override { QMessageBox::critical(owner_, kAppTitle, t); }
    void setBusyText(const QString& t) override { owner_->setStatusTip(t); }
    void busyOn() override {}
    void busyOff() override {}
    void progressStart(int) override {}
    void progressStep() override {}
    void progressHide() override {}
    void hourglass(bool on) override {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void pause(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
    bool fileDialog(bool save, const QString& filter, const QString& defaultExt,
                    const QString& initialPath, QString& chosenPath) override {
        const QStringList parts = filter.split(QLatin1Char('|'));
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        QString path = save ? QFileDialog::getSaveFileName(owner_, QString(), initialPath,
                                                           filters.join(QStringLiteral(";;")))
                            : QFileDialog::getOpenFileName(owner_, QString(), initialPath,
                                                           filters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return false;
        if (save && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + defaultExt;
        chosenPath = path;
        return true;
    }

private:
    QWidget* owner_;
};

MainWindow::MainWindow()
    : feedback_(std::make_unique<WidgetFeedback>(this)),
      model_(std::make_unique<TForm2>(*feedback_)) {
    setWindowTitle(kAppTitle);
    setObjectName(QStringLiteral("TForm1"));
    auto* placeholder = new QLabel(this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1280, 800);
}

MainWindow::~MainWindow() = default;

}  // namespace tav
