#include "mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "canvaswidget.h"
#include "shell/widgetfeedback.h"

namespace tav {

MainWindow::MainWindow(QString documentArg)
    : feedback_(std::make_unique<WidgetFeedback>(this)),
      model_(std::make_unique<TForm2>(*feedback_)),
      documentArg_(std::move(documentArg)) {
    setWindowTitle(kAppTitle);
    setObjectName(QStringLiteral("TForm1"));
    canvas_ = new CanvasWidget(*model_, this);
    setCentralWidget(canvas_);
    resize(1280, 800);

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル"));
    file->addAction(QStringLiteral("開く"), this, &MainWindow::openDocumentFromMenu);
    file->addAction(QStringLiteral("保存"), this, &MainWindow::saveDocument);
    file->addAction(QStringLiteral("終了"), this, &QWidget::close);

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (diskFreeBytes(desktop) <= kLowDiskBytes)
        QTimer::singleShot(0, this, [this] {
            feedback_->showmess(
                QStringLiteral("ファイル保存先のディスク容量が少なくなっています。このまま作業を続"
                               "けると、ファイルが保存できなくなる可能性があります。残りディスク容"
                               "量を確認の上、作業してください。"));
        });
    if (!ensureFolder(model_->workFolder()))
        feedback_->errorBox(QStringLiteral("作業フォルダを作成できません: ") +
                            model_->workFolder());
}

MainWindow::~MainWindow() {
    // A normal end removes the work folder; a crash leaves it for the next start.
    model_->deleteTmpFolder();
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (firstActivation_) {
        firstActivation_ = false;
        QTimer::singleShot(0, this, &MainWindow::firstActivation);
    }
}

void MainWindow::firstActivation() {
    if (!model_->rebuildFromWorkFolder()) {
        feedback_->showmess(QStringLiteral(
            "データ復元中にエラーが発生しました。作業ファイルを削除し、起動します。"));
        model_->deleteTmpFolder();
        feedback_->pause(1000);
        ensureFolder(model_->workFolder());
    }
    if (!documentArg_.isEmpty()) model_->openDocument(documentArg_);
    setWindowTitle(model_->document().windowCaption);
    canvas_->repaintPage();
    canvas_->setFocus();
}

void MainWindow::saveDocument() {
    model_->SaveFile();
    setWindowTitle(model_->document().windowCaption);
}

void MainWindow::openDocumentFromMenu() {
    if (!feedback_->confirm(
            QStringLiteral("編集中のデータがある場合、そのデータは失われますがよろしいですか？")))
        return;
    model_->openDocument(QString());
    setWindowTitle(model_->document().windowCaption);
    canvas_->repaintPage();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (model_->document().modified &&
        feedback_->confirm(QStringLiteral("終了する前に保存しますか？")) && !model_->SaveFile()) {
        e->ignore();
        return;
    }
    e->accept();
}

}  // namespace tav
