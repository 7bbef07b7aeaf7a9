/*
 * Builds the editor window around one document model and wires it to the canvas, the tool bar, the
 * file menu and the message boxes. The model reports back through the feedback object and the
 * observer notices, which set the caption. Construction only prepares the window; restoring
 * earlier work and opening the requested document wait until it is first shown. Closing may save
 * first, and destruction detaches the widgets before the work folder is removed.
 */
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
#include <QToolBar>

#include "canvaswidget.h"
#include "editor/toolbar1.h"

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
    // Qt stacks override cursors, so each call with true needs one matching call with false.
    void hourglass(bool on) override {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    // Blocks the calling thread: on the GUI thread nothing is painted or clicked meanwhile.
    void pause(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
    bool fileDialog(bool save, const QString& filter, const QString& defaultExt,
                    const QString& initialPath, QString& chosenPath) override {
        // The filter alternates names and patterns: "A|*.a|B|*.b" becomes "A (*.a);;B (*.b)" for
        // Qt. A last part without a partner is dropped.
        const QStringList parts = filter.split(QLatin1Char('|'));
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        QString path = save ? QFileDialog::getSaveFileName(owner_, QString(), initialPath,
                                                           filters.join(QStringLiteral(";;")))
                            : QFileDialog::getOpenFileName(owner_, QString(), initialPath,
                                                           filters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return false;
        // Only a name without a suffix gets the default one: with "abc", "page" becomes "page.abc"
        // while "page.x" stays.
        if (save && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + defaultExt;
        chosenPath = path;
        return true;
    }

  private:
    QWidget* owner_;
};

MainWindow::MainWindow(QString documentArg)
    : feedback_(std::make_unique<WidgetFeedback>(this)),
      model_(std::make_unique<TForm2>(*feedback_)),
      renderer_(std::make_unique<PageRenderer>(*model_)),
      documentArg_(std::move(documentArg)) {
    setWindowTitle(kAppTitle);
    setObjectName(QStringLiteral("TForm1"));
    model_->addObserver(this);
    // Created before the tool bar, which takes the canvas's editing code by reference.
    canvas_ = new CanvasWidget(*model_, *renderer_, this);
    setCentralWidget(canvas_);
    toolBar1_ = new ToolBar1(*model_, canvas_->editing(), this);
    auto* toolArea = new QToolBar(QStringLiteral("ツール"), this);
    toolArea->setObjectName(QStringLiteral("ToolArea"));
    toolArea->setAccessibleName(QStringLiteral("ツール"));
    toolArea->setMovable(false);
    toolArea->addWidget(toolBar1_);
    addToolBar(Qt::TopToolBarArea, toolArea);
    resize(1280, 800);

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル"));
    file->addAction(QStringLiteral("開く"), this, &MainWindow::openDocumentFromMenu);
    file->addAction(QStringLiteral("保存"), this, &MainWindow::saveDocument);
    file->addAction(QStringLiteral("終了"), this, &QWidget::close);

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The warning is queued, so its modal box opens from the event loop and not inside the
    // constructor.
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

// Left to Qt, the child widgets would go in the base class destructor, after the members and so
// after the model. The bar goes first because it also refers to the canvas's editing code.
MainWindow::~MainWindow() {
    // The tool bar and the canvas unsubscribe as they go, before the model they watch.
    delete toolBar1_;
    toolBar1_ = nullptr;
    delete canvas_;
    canvas_ = nullptr;
    model_->removeObserver(this);
    // A normal end removes the work folder; a crash leaves it for the next start.
    model_->deleteTmpFolder();
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A window can be shown repeatedly; the flag lets the start-up work run once, queued behind
    // this event.
    if (firstActivation_) {
        firstActivation_ = false;
        QTimer::singleShot(0, this, &MainWindow::firstActivation);
    }
}

void MainWindow::firstActivation() {
    // Restoring comes before opening the named document, which then loads on top of the restored
    // state. If restoring fails, the work folder is emptied by deleting and recreating it, so the
    // session still has one.
    if (!model_->rebuildFromWorkFolder()) {
        feedback_->showmess(QStringLiteral(
            "データ復元中にエラーが発生しました。作業ファイルを削除し、起動します。"));
        model_->deleteTmpFolder();
        feedback_->pause(1000);
        ensureFolder(model_->workFolder());
    }
    if (!documentArg_.isEmpty()) model_->openDocument(documentArg_);
    canvas_->setFocus();
}

void MainWindow::saveDocument() {
    model_->SaveFile();
}

void MainWindow::openDocumentFromMenu() {
    if (!feedback_->confirm(
            QStringLiteral("編集中のデータがある場合、そのデータは失われますがよろしいですか？")))
        return;
    model_->openDocument(QString());
}

void MainWindow::notifyDocumentStateChanged() {
    setWindowTitle(model_->document().windowCaption);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The conditions run left to right: an unmodified document asks nothing, and No closes without
    // saving. Only Yes followed by a save that returns false keeps the window open.
    if (model_->document().modified &&
        feedback_->confirm(QStringLiteral("終了する前に保存しますか？")) && !model_->SaveFile()) {
        e->ignore();
        return;
    }
    e->accept();
}

}  // namespace tav
