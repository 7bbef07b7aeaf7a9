#include "shell/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "book/booktype.h"
#include "book/booktypefile.h"
#include "canvaswidget.h"
#include "document/workrestore.h"
#include "editor/textdialog.h"
#include "headless/exportcommand.h"
#include "imaging/parallel.h"
#include "navigator/modelnavigatorhost.h"
#include "navigator/navigatorframe.h"
#include "navigator/navigatorstyle.h"
#include "navigator/photostrip.h"
#include "picker/photoselectframe.h"
#include "print/bookpdf.h"
#include "print/modelprintsource.h"
#include "print/qtprinterlayer.h"
#include "render/pagerenderer.h"
#include "shell/artwork.h"
#include "shell/booktypechange.h"
#include "shell/busybox.h"
#include "shell/imagelabel.h"
#include "shell/screens.h"
#include "shell/scrollareaaccessible.h"
#include "shell/weblinks.h"
#include "shell/widgetfeedback.h"
#include "store/restoreguard.h"

namespace tav {

namespace {

const QString kMsgLowDisk = QStringLiteral(
    "ファイル保存先のディスク容量が少なくなっています。このまま作業を続けると、ファイルが保存で"
    "きなくなる可能性があります。残りディスク容量を確認の上、作業してください。");
const QString kMsgSaveAtClose = QStringLiteral("終了する前に保存しますか？");
// How long the event loop waits before a restore step that found its input not ready yet is
// tried again.
constexpr int kRestorePollMs = 1;
// A window never exposed (no platform expose event) does not hold the restore back for longer
// than this many such waits.
constexpr int kMaxExposeWaits = 200;
const QString kMsgOpenConfirm =
    QStringLiteral("編集中のデータがある場合、そのデータは失われますがよろしいですか？");

// The black top bar with its painted background.
class TopBar : public QWidget {
  public:
    explicit TopBar(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, topBarBackground(size(), devicePixelRatioF()));
    }
};

}  // namespace

TForm1::TForm1(QString documentArg, const FeedbackFactory& makeFeedback)
    : documentArg_(std::move(documentArg)) {
    installScrollAreaAccessible();  // before any scroll area of the window is asked for
    setObjectName(QStringLiteral("TForm1"));
    feedback_ = makeFeedback ? makeFeedback(this) : std::make_unique<WidgetFeedback>(this);
    model_ = std::make_unique<TForm2>(*feedback_);
    model_->view().canvasColor = 0x00666666;  // RGB(102,102,102)
    renderer_ = std::make_unique<PageRenderer>(*model_);
    model_->addObserver(this);

    tavPanel_ = new QWidget(this);
    tavPanel_->setObjectName(QStringLiteral("Tav_Panel"));
    auto* column = new QVBoxLayout(tavPanel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topMenuPanel_ = new TopBar(tavPanel_);
    topMenuPanel_->setObjectName(QStringLiteral("TopMenuPanel"));
    topMenuPanel_->setFixedHeight(53);
    buildTopBar(topMenuPanel_);
    auto* client = new QWidget(tavPanel_);
    auto* overlap = new QGridLayout(client);
    overlap->setContentsMargins(0, 0, 0, 0);
    imgFrame1_ = new PhotoSelectScreen(*model_, client);
    mainPanel_ = new MainPanel(*model_, *renderer_, client);
    // A double-click on a text item opens the text dialog, made on first use.
    mainPanel_->canvas()->textEditor = [this](int index) {
        if (!moji_) moji_ = new Tmoji(*feedback_, this);
        editText(*model_, index, *moji_);
    };
    hostNavigator();
    overlap->addWidget(imgFrame1_, 0, 0);
    overlap->addWidget(mainPanel_, 0, 0);
    lowBarPanel_ = new QWidget(tavPanel_);
    lowBarPanel_->setObjectName(QStringLiteral("LowBarPanel"));
    lowBarPanel_->setFixedHeight(35);
    fillBackground(lowBarPanel_, Qt::black);
    buildLowBar(lowBarPanel_);
    column->addWidget(topMenuPanel_);
    column->addWidget(client, 1);
    column->addWidget(lowBarPanel_);
    setCentralWidget(tavPanel_);
    tavPanel_->hide();  // shown at the first activation

    // The printer layer asks CUPS for its list when made: not before the print tab needs it.
    mainPanel_->printScreen()->printerCheck = [this] {
        if (!printers_) attachPrinters();
        return printerProblem(*printers_);
    };
    mainPanel_->printScreen()->observe(*model_);

    gridSet_ = new BusyBox(this);
    feedback_->setBusyBox(gridSet_);
    setWindowIcon(QIcon(programIcon(64)));
    resize(1280, 800);
    FormCreate();
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    if (restoreGuard_) {
        // Ended during its restore: the work folder was not all read back, so it stays as it
        // is for the next start, which restores it (an orderly end, not a crash: no mark).
        keepWorkFolder_ = true;
        restore_.reset();
        restoreGuard_->finish(true);
    }
    // The screens unsubscribe from the model as they go, before the model itself ends.
    delete moji_;
    moji_ = nullptr;
    delete tavPanel_;
    tavPanel_ = nullptr;
    imgFrame1_ = nullptr;
    mainPanel_ = nullptr;
    model_->removeObserver(this);
    // A normal end removes the work folder; a crash leaves it for the next start.
    if (!keepWorkFolder_) model_->deleteTmpFolder();
    feedback_->pause(1000);
}

void TForm1::hostNavigator() {
    NavigatorHooks& hooks = mainPanel_->navigatorHost().hooks;
    hooks.onPrintScreen = [this] { return screenMode_ == smPrint; };
    hooks.showPreview = [this](bool shown) {
        // Only the print screen shows the preview. Elsewhere it stays shown for that screen's
        // return: hiding and showing it there would only have the window lay out its parts
        // anew twice per page change.
        if (screenMode_ == smPrint) mainPanel_->printScreen()->previewFrame()->setVisible(shown);
    };
    hooks.enableWindow = [this](bool enabled) { holdInput(!enabled); };
    hooks.pageLoading = [this] { mainPanel_->canvas()->prepareForPageLoad(); };
    hooks.pageShown = [this] {
        if (screenMode_ == smPrint)
            mainPanel_->printScreen()->prepare();
        else
            mainPanel_->canvas()->repaintPage();
    };
    // A photo dropped back on the strip (or Return on it) goes to the default position.
    hooks.dropPhoto = [this](int) { mainPanel_->canvas()->editing().dropPhoto(0, 0); };
}

void TForm1::rebuildNavigator() {
    mainPanel_->navigator()->RebuildNavigator();
    mainPanel_->canvas()->repaintPage();
}

void TForm1::notifyCurrentPageChanged(int, int current) {
    const BookState& b = model_->book();
    mainPanel_->navigator()->showActiveLabel(whatPageNo(current, b.pageSide, b.isSpreadBook));
}

void TForm1::notifyPageChanged(int page, int flags) {
    // A page loaded by a navigator click or rebuild, or by the restore, is drawn there already.
    const ModelNavigatorHost& host = mainPanel_->navigatorHost();
    if (restore_ || host.pageChangeRunning() || host.rebuilding()) return;
    if (flags & (kPageItems | kPagePictures)) mainPanel_->navigator()->refreshThumbnail(page);
}

void TForm1::notifyPhotoListChanged() {
    mainPanel_->photoStrip()->refreshPhotoStrip();
    imgFrame1_->frame()->refreshPhotos();
}

void TForm1::FormCreate() {
    updateCaption();
    fillBackground(this, QColor(255, 251, 240));
    model_->view().scrollX = model_->view().scrollY = 0;
    model_->book().pageSide = 0;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (diskSpaceIsLow(diskFreeBytes(desktop))) feedback_->showmess(kMsgLowDisk);
    feedback_->pause(1000);
    FormResize();
    if (!ensureFolder(model_->workFolder())) {
        feedback_->errorBox(QStringLiteral("作業フォルダを作成できません: ") +
                            QDir::toNativeSeparators(model_->workFolder()));
        return;
    }
    // Thumbnail cache of the photo picker's folder browser.
    ensureFolder(model_->workFolder() + QLatin1Char('/') + QLatin1String(kThumbCacheFolder));
}

void TForm1::buildTopBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(4);
    tabPhotos_ = new ImageLabel(ButtonArt::TabPhotos, QStringLiteral("LabelH2"),
                                QStringLiteral("使用する写真を選びます"), false, bar);
    tabDesign_ = new ImageLabel(ButtonArt::TabDesign, QStringLiteral("LabelH3"),
                                QStringLiteral("ページを編集・デザインします"), false, bar);
    tabPrint_ = new ImageLabel(ButtonArt::TabPrint, QStringLiteral("LabelH4"),
                               QStringLiteral("ページを印刷します"), false, bar);
    for (ImageLabel* t : {tabPhotos_, tabDesign_, tabPrint_}) row->addWidget(t, 0, Qt::AlignBottom);
    connect(tabPhotos_, &QAbstractButton::clicked, this, [this] { tabClick(smPhotoSelect); });
    connect(tabDesign_, &QAbstractButton::clicked, this, [this] { tabClick(smDesign); });
    connect(tabPrint_, &QAbstractButton::clicked, this, [this] { LabelH4Click(); });
    row->addStretch(1);

    auto* caption = new QLabel(QStringLiteral("本の種類"), bar);
    caption->setObjectName(QStringLiteral("cmbVersionLabel"));
    QPalette light = caption->palette();
    light.setColor(QPalette::WindowText, QColor(235, 235, 235));
    caption->setPalette(light);
    cmbVersion_ = new QComboBox(bar);
    cmbVersion_->setObjectName(QStringLiteral("cmbVersion"));
    cmbVersion_->addItems(bookTypeNames());
    cmbVersion_->setCurrentText(QStringLiteral("Basic"));
    cmbVersion_->setAccessibleName(QStringLiteral("本の種類"));
    cmbVersion_->setAccessibleDescription(QStringLiteral("作る本の種類（キット）"));
    cmbVersion_->setMinimumWidth(150);
    caption->setBuddy(cmbVersion_);
    connect(cmbVersion_, &QComboBox::activated, this, [this] { cmbVersionCloseUp(); });
    row->addWidget(caption);
    row->addWidget(cmbVersion_);
}

void TForm1::buildLowBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    auto add = [&](ButtonArt art, const char* name, const QString& hint, bool release,
                   std::function<void()> click) {
        auto* b = new ImageLabel(art, QLatin1String(name), hint, release, bar);
        connect(b, &QAbstractButton::clicked, this, std::move(click));
        row->addWidget(b);
        return b;
    };
    add(ButtonArt::Quit, "Label_Quit", QStringLiteral("タヴリオエディタを終了します"), true,
        [this] { quit(); });
    add(ButtonArt::Save, "LabelSave", QStringLiteral("本データを保存します"), false,
        [this] { LabelSaveClick(); });
    add(ButtonArt::Open, "LabelLoad", QStringLiteral("保存したデータを開きます"), false,
        [this] { LabelLoadClick(); });
    row->addStretch(1);
    auto open = [](WebLink l) {
        const QUrl url = webLocation(l);
        if (url.isValid()) QDesktopServices::openUrl(url);  // the result is not waited for
    };
    add(ButtonArt::Help, "LabelHelp", QStringLiteral("オンラインヘルプを表示します"), true,
        [open] { open(WebLink::Help); });
    // The download button shares the help button's hint in the original layout; a screen
    // reader needs names that tell the two apart.
    add(ButtonArt::Download, "LabelDownload", QStringLiteral("ダウンロードページを表示します"),
        true, [open] { open(WebLink::Download); });
    add(ButtonArt::Contact, "LabelMail", QStringLiteral("お問い合わせページを表示します"), true,
        [open] { open(WebLink::Contact); });
}

void TForm1::updateCaption() {
    setWindowTitle(model_->document().windowCaption);
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (firstActivation_) QTimer::singleShot(0, this, &TForm1::firstActivation);
}

void TForm1::firstActivation() {
    if (!firstActivation_) return;
    firstActivation_ = false;
    qApp->installEventFilter(this);
    TForm2& f = *model_;
    restoreGuard_ = std::make_unique<RestoreGuard>(f.workFolder());
    if (!restoreGuard_->mayRestore()) {
        finishFirstActivation(false);
        return;
    }
    f.book().bookTypeName = readBookTypeFile(f.workFolder());
    // The navigator's thumbnails are drawn from each page as the restore loads it, so the
    // pages are read once.
    NavigatorFrame* nav = mainPanel_->navigator();
    restore_ = std::make_unique<WorkFolderRestore>(f);
    restore_->pageLoaded = [nav](int page) { nav->takeLoadedThumbnail(page); };
    // A page is loaded once the read-ahead has its files in memory; the photo list once the
    // previews are decoded. Until then the event loop waits between the steps, not a step.
    restore_->pageReady = [guard = restoreGuard_.get()](int page) {
        return guard->waitForPageFolder(page, 0);
    };
    restore_->photoWaitMs = 0;
    prepareFirstShow();
    // A timer of its own (not a queued call), so that every other timer and the paints get
    // their turn between two steps.
    restoreTimer_ = new QTimer(this);
    restoreTimer_->setSingleShot(true);
    restoreTimer_->setInterval(0);
    connect(restoreTimer_, &QTimer::timeout, this, &TForm1::restoreStep);
    restoreTimer_->start();
}

void TForm1::prepareFirstShow() {
    // What the first paint of the bars and the photo selection screen would load: the fonts
    // of their texts, the pictures of the bar buttons, the style's polish. Nothing of the
    // book is drawn here. First come the navigator's font, which its layout measures with,
    // the worker threads, which the page loads use, the shared thread pool, which Qt's own
    // painting uses, and the busy box's texts, which the restore's steps change to.
    warmUps_.addFont(mainPanel_->navigator(), navigatorTextFont(),
                     QStringLiteral("表紙 裏表紙 1 2-3 28-29 30 ページ"));
    warmUps_.add([nav = mainPanel_->navigator()] { nav->beginLoadedRebuild(); });
    warmUps_.add([] { startWorkers(); });
    warmUps_.add([] { warmUpThreadPool(QThread::idealThreadCount() - 1); });
    preludeSteps_ = warmUps_.size();
    for (const char* text : {"処理中..", "ページ処理中. ", "画像庫処理中.."})
        warmUps_.addFont(gridSet_, gridSet_->textFont(), QString::fromUtf8(text));
    for (QWidget* w : {topMenuPanel_, lowBarPanel_, static_cast<QWidget*>(imgFrame1_)})
        warmUps_.addFontsOf(w);
    PhotoSelectFrame* picker = imgFrame1_->frame();
    for (const auto& [font, text] : picker->paintFonts()) warmUps_.addFont(picker, font, text);
    for (ImageLabel* l : tavPanel_->findChildren<ImageLabel*>())
        warmUps_.add([this, art = l->art()] {
            for (int frame : {0, 2}) buttonArtFrame(art, frame, devicePixelRatioF());
        });
    warmUps_.add([this] { tavPanel_->ensurePolished(); });
}

void TForm1::restoreStep() {
    if (!restore_) return;
    if (warmUps_.ran() == 0 && !(windowHandle() && windowHandle()->isExposed()) &&
        exposeWaits_++ < kMaxExposeWaits) {
        // The window's first exposure (its first paint, and the activation that comes with
        // it) is Qt's own work of a turn: the restore's work starts in a turn after it.
        restoreTimer_->start(kRestorePollMs);
        return;
    }
    if (warmUps_.ran() < preludeSteps_) {
        // Before the restore's first step, each in a turn of its own: the navigator's font,
        // the navigator laid out for the book type in force, the worker threads and the
        // shared thread pool (the first warm-up steps).
        warmUps_.runOne();
        restoreTimer_->start(0);
        return;
    }
    if (restore_->step()) {
        // A step that found the disk or the decoding still busy did nothing: the turn goes to
        // a warm-up step, or the event loop waits a millisecond (and serves everything else
        // meanwhile) before the step is tried again.
        const bool idle = restore_->lastStepWaited() && !warmUps_.runOne();
        restoreTimer_->start(idle ? kRestorePollMs : 0);
        return;
    }
    // Warm-up steps the waits left over run after the restore's last step, one a turn.
    if (warmUps_.runOne()) {
        restoreTimer_->start(0);
        return;
    }
    restoreTimer_->deleteLater();
    restoreTimer_ = nullptr;
    const bool restored = restore_->ok();
    restore_.reset();
    finishFirstActivation(restored);
}

void TForm1::finishFirstActivation(bool restored) {
    TForm2& f = *model_;
    const RestoreResult r = restoreGuard_->finish(restored);
    restoreGuard_.reset();
    bool navigatorDrawn = r.outcome == RestoreOutcome::Restored;
    if (r.outcome != RestoreOutcome::Restored) {
        feedback_->showmess(restoreFailureMessage(r));
        feedback_->pause(1000);
        if (r.keptAt.isEmpty()) {
            keepWorkFolder_ = true;  // the work is still in there: never delete it at exit
        } else {
            ensureFolder(f.workFolder() + QLatin1Char('/') + QLatin1String(kThumbCacheFolder));
            f.book().bookTypeName = QStringLiteral("Basic");
            f.rebuildFromWorkFolder();  // an empty book on the fresh folder
        }
        f.document().modified = false;
    }
    cmbVersion_->setCurrentText(f.book().bookTypeName);
    if (!documentArg_.isEmpty()) {
        model_->openDocument(documentArg_);
        writeBookTypeFile(model_->workFolder(), model_->book().bookTypeName);
        cmbVersion_->setCurrentText(model_->book().bookTypeName);
        navigatorDrawn = false;
    }
    if (navigatorDrawn) {
        mainPanel_->navigator()->finishLoadedRebuild();
        mainPanel_->canvas()->repaintPage();
    } else {
        rebuildNavigator();
    }
    // The screen is shown at the next turn: its first paint does not add to this one's work.
    // Input stays held and a close stays deferred until then.
    QTimer::singleShot(0, this, &TForm1::showFirstScreen);
}

void TForm1::showFirstScreen() {
    ChangeMenu(smPhotoSelect);
    tavPanel_->show();
    updateCaption();
    qApp->removeEventFilter(this);
    firstActivationDone_ = true;
    emit firstActivationFinished();
    if (closeRequested_) QTimer::singleShot(0, this, &TForm1::close);
}

void TForm1::holdInput(bool hold) {
    if (hold == inputHeld_) return;
    inputHeld_ = hold;
    if (!firstActivationDone_) return;  // the first activation holds it already
    if (hold)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            if (firstActivationDone_ && !inputHeld_) break;
            // Only this window's input: a message box shown meanwhile is answered as usual.
            auto* w = qobject_cast<QWidget*>(watched);
            if (w ? w->window() == this : watched == static_cast<QObject*>(windowHandle()))
                return true;
            break;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ChangeMenu(ScreenMode mode) {
    TForm2& f = *model_;
    for (ImageLabel* t : {tabPhotos_, tabDesign_, tabPrint_}) {
        t->setHeld(false);
        t->setFrame(0);
    }
    PrintScreen* prt = mainPanel_->printScreen();
    if (screenMode_ == smPrint) prt->leave();
    screenMode_ = mode;
    f.book().setTavType();
    f.notSelect();
    cmbVersion_->setVisible(true);
    cmbVersion_->setEnabled(true);
    switch (mode) {
        case smPrint: {
            tabPrint_->setFrame(2);
            tabPrint_->setHeld(true);
            feedback_->hourglass(true);
            mainPanel_->hide();
            holdInput(true);
            cmbVersion_->setEnabled(false);
            imgFrame1_->hide();
            prt->previewFrame()->hide();
            mainPanel_->photoStrip()->hide();
            mainPanel_->tool()->hide();
            mainPanel_->canvasPanel()->hide();
            feedback_->setBusyText(QStringLiteral("印刷プレビュー作成中..."));
            feedback_->busyOn();
            f.PbfSave(kPageFolder);
            prt->prepare();
            // Clean-up, whatever the print set-up did.
            feedback_->busyOff();
            mainPanel_->show();
            prt->previewFrame()->show();
            prt->show();
            mainPanel_->canvasPanel()->hide();
            imgFrame1_->hide();
            holdInput(false);
            feedback_->hourglass(false);
            break;
        }
        case smPhotoSelect:
            cmbVersion_->setVisible(false);
            cmbVersion_->setEnabled(false);
            tabPhotos_->setFrame(2);
            tabPhotos_->setHeld(true);
            imgFrame1_->show();
            feedback_->pause(10);
            mainPanel_->hide();
            break;
        case smDesign:
            tabDesign_->setFrame(2);
            tabDesign_->setHeld(true);
            mainPanel_->photoStrip()->show();
            mainPanel_->tool()->show();
            f.setToolMode(kToolSelect);
            mainPanel_->canvas()->repaintPage();
            mainPanel_->canvasPanel()->show();
            feedback_->pause(10);
            prt->hide();
            mainPanel_->show();
            imgFrame1_->hide();
            break;
        default:
            break;
    }
}

void TForm1::attachPrinters() {
    printers_ = std::make_unique<QtPrinterLayer>();
    PrintScreen* prt = mainPanel_->printScreen();
    auto source = std::make_unique<ModelPrintSource>(*model_, *renderer_);
    // A continuous run highlights, in the navigator, the page index being printed.
    source->highlight = [this](int page, bool on) {
        const BookState& b = model_->book();
        mainPanel_->navigator()->SelectPageRect(whatPageNo(page, b.pageSide, b.isSpreadBook), on);
    };
    prt->attach(*printers_, std::move(source), *feedback_);
    prt->setupDialog = [this](QWidget* parent) { return printers_->execSetupDialog(parent); };
    prt->listPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    prt->exportPdf = [this](const QString& path) {
        return exportBookPdf(*model_, path, kExportDefaultDpi, *feedback_);
    };
    prt->pdfStartPath = [this] {
        const QString doc = model_->document().documentPath;
        if (doc.isEmpty())
            return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                   QLatin1Char('/') + kAppTitle + QStringLiteral(".pdf");
        const QFileInfo info(doc);
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
               QStringLiteral(".pdf");
    };
}

void TForm1::tabClick(ScreenMode mode) {
    if (screenMode_ != mode) ChangeMenu(mode);
}

void TForm1::LabelH4Click() {
    if (screenMode_ == smPrint) return;
    const QString problem = mainPanel_->printScreen()->printerCheck
                                ? mainPanel_->printScreen()->printerCheck()
                                : QString();
    if (!problem.isEmpty()) {
        feedback_->showmess(problem);
        return;
    }
    ChangeMenu(smPrint);
}

void TForm1::cmbVersionCloseUp() {
    TForm2& f = *model_;
    const QString chosen = cmbVersion_->currentText();
    if (chosen == f.book().bookTypeName) return;
    // Each page index is highlighted in the navigator while it is converted.
    changeBookType(f, chosen, [this](int page, bool on) {
        mainPanel_->navigator()->SelectPageRect(whatPageNo(page, model_->book().pageSide), on);
    });
    rebuildNavigator();
    if (screenMode_ == smPrint) ChangeMenu(smPrint);
    f.setToolMode(kToolSelect);
    f.notSelect();
    if (chosen == QLatin1String("Petit")) f.book().pageSide = 2;
}

void TForm1::LabelSaveClick() {
    model_->SaveFile();
    updateCaption();
}

void TForm1::LabelLoadClick() {
    if (!feedback_->confirm(kMsgOpenConfirm)) return;
    if (model_->openDocument(QString())) {
        writeBookTypeFile(model_->workFolder(), model_->book().bookTypeName);
        cmbVersion_->setCurrentText(model_->book().bookTypeName);
        rebuildNavigator();
        ChangeMenu(smPhotoSelect);
    }
    updateCaption();
    mainPanel_->canvas()->repaintPage();
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (!firstActivationDone_) {
        // Nothing may act on a half-restored book; the close comes when the restore has ended.
        closeRequested_ = true;
        e->ignore();
        return;
    }
    if (model_->document().modified && feedback_->confirm(kMsgSaveAtClose) && !model_->SaveFile()) {
        updateCaption();
        e->ignore();
        return;
    }
    updateCaption();
    e->accept();
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TForm1::FormResize() {
    // The top bar spans the whole client width; its own geometry follows only when the
    // layout runs, after this.
    if (imgFrame1_ && imgFrame1_->folderCombo())
        imgFrame1_->folderCombo()->setFixedWidth(qMax(0, width() - 42));
    if (gridSet_) gridSet_->centre();
}

}  // namespace tav
