/*
 * Fills the print column and the sheet preview from a model, and turns clicks into calls on it.
 * Control runs in a loop: a widget handler calls PrintScreenModel, the model reports through its
 * changed callback, and refresh() copies its state and preview back into the widgets. Until
 * attach() has built the model, refresh() and rebuild() do nothing. Notices from the document, the
 * printer layer and the poll are dropped while busy_ is above zero, and builds_ tells a delayed
 * page change whether another rebuild came first. The poll asks for printer names on a worker
 * thread and compares them on the GUI thread.
 */
#include "print/printscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "print/printerlayer.h"
#include "print/printscreenmodel.h"
#include "shell/imagelabel.h"
#include "shell/screens.h"

namespace tav {

namespace {

const QColor kColumnColour(201, 201, 201);  // 13224393
const QColor kCream(255, 251, 240);         // clCream

// printerLabel / paperLabel: grey text on white; on hover white text on 12615808.
const QString kNameLabelStyle = QStringLiteral(
    "QPushButton { background: white; color: rgb(128,128,128); border: 1px solid "
    "rgb(160,160,160); text-align: left; padding: 2px; }");
const QString kNameLabelHoverStyle =
    QStringLiteral("QPushButton:hover { background: rgb(128,128,192); color: white; }");

QLabel* caption(const QString& text, const char* name, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Brings a list to `entries` entry by entry rather than by a refill: a refill resets the
// list's model under a screen reader that may be reading it.
void fillList(QComboBox* combo, const QStringList& entries) {
    // Entries both lists have are rewritten only where the text differs; the rest is cut or
    // appended. With A, B, C in the list and A, X wanted, keep is 2: B becomes X, C is removed,
    // nothing is added.
    const int keep = std::min(combo->count(), int(entries.size()));
    for (int i = 0; i < keep; ++i)
        if (combo->itemText(i) != entries[i]) combo->setItemText(i, entries[i]);
    while (combo->count() > keep) combo->removeItem(combo->count() - 1);
    for (int i = keep; i < entries.size(); ++i) combo->addItem(entries[i]);
}

}  // namespace

// Uses the same status text that refresh() puts in the preview area when there is no sheet, so the
// message before opening and the one inside the screen agree.
QString printerProblem(PrinterLayer& printers) {
    return printerStatusText(checkPrinters(printers));
}

// Marks model work for as long as the object lives, so early returns release it too. It counts
// rather than sets a flag because scopes nest: initLabelClick() holds one while rebuilding() takes
// a second, and the inner end must not clear the outer mark. A copy would count down without
// having counted up, hence the deleted copies.
class PrintScreen::Busy {
  public:
    explicit Busy(PrintScreen& s) : s_(s) { ++s_.busy_; }
    ~Busy() { --s_.busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    PrintScreen& s_;
};

PrintScreen::PrintScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("prt"));
    setAccessibleName(QStringLiteral("印刷画面"));
    fillBackground(this, kCream);

    panel16_ = new QWidget(this);
    panel16_->setObjectName(QStringLiteral("Panel16"));
    panel16_->setAccessibleName(QStringLiteral("印刷の手順"));
    panel16_->setFixedWidth(206);
    fillBackground(panel16_, kColumnColour);
    buildColumn(panel16_);

    prtFrame_ = new QScrollArea(this);
    prtFrame_->setObjectName(QStringLiteral("PrtFrame"));
    prtFrame_->setAccessibleName(QStringLiteral("印刷プレビュー"));
    prtFrame_->setFrameShape(QFrame::NoFrame);
    fillBackground(prtFrame_->viewport(), kCream);
    printImage_ = new QLabel(prtFrame_);
    printImage_->setObjectName(QStringLiteral("printImage"));
    printImage_->setAccessibleName(QStringLiteral("プレビュー画像"));
    printImage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fillBackground(printImage_, kCream);
    prtFrame_->setWidget(printImage_);
    prtFrame_->setWidgetResizable(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel16_);
    layout->addWidget(prtFrame_, 1);

    // The timer is only prepared here; showEvent() starts it and hideEvent() stops it.
    poll_ = new QTimer(this);
    poll_->setObjectName(QStringLiteral("printerPoll"));
    connect(poll_, &QTimer::timeout, this, &PrintScreen::startPoll);
}

PrintScreen::~PrintScreen() {
    poll_->stop();
    // A poll still asking CUPS ends on its own; its answer has nobody to go to.
    if (pollThread_) {
        // The finished handler uses this object, so it is cut off first. That handler would also
        // have called deleteLater(), so the thread is deleted by hand, and only after wait(),
        // because a running QThread must not be destroyed. Closing therefore lasts as long as the
        // open printer query.
        pollThread_->disconnect(this);
        pollThread_->wait();
        delete pollThread_;
    }
    // Document and printer layer are held as plain pointers and called here, so both must still
    // exist when the screen is destroyed. The printer layer's handler captures this object and has
    // to be emptied.
    if (document_) document_->removeObserver(this);
    if (printer_) printer_->setChangeHandler({});
}

void PrintScreen::buildColumn(QWidget* column) {
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(3);

    QLabel* before = caption(QStringLiteral("印刷する前に"), "Label16", column, true);
    QPalette red = before->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    before->setPalette(red);
    v->addWidget(before);

    v->addWidget(caption(QStringLiteral("Step.1"), "Label51", column, true));
    v->addWidget(caption(QStringLiteral("用紙をプリンタへ"), "Label53", column));
    v->addWidget(caption(QStringLiteral("セットします。"), "Label54", column));
    v->addSpacing(6);

    QLabel* printerCaption = caption(QStringLiteral("印刷するプリンタ"), "Label60", column);
    v->addWidget(printerCaption);
    // The label lies over the drop-down list; a click on it opens the list.
    auto* printerCell = new QGridLayout;
    printerCombo_ = new QComboBox(column);
    printerCombo_->setObjectName(QStringLiteral("printerCombo"));
    printerCombo_->setAccessibleName(QStringLiteral("印刷するプリンタ"));
    printerCaption->setBuddy(printerCombo_);
    printerLabel_ = new QPushButton(column);
    printerLabel_->setObjectName(QStringLiteral("printerLabel"));
    printerLabel_->setAccessibleName(QStringLiteral("選択中のプリンタ"));
    printerLabel_->setStyleSheet(kNameLabelStyle + kNameLabelHoverStyle);
    printerLabel_->setFocusPolicy(Qt::NoFocus);  // the list beneath takes the keyboard
    // Both widgets share cell 0, 0. The label is created after the list and so lies above it and
    // gets the mouse clicks; printerLabelClick() passes them on by opening the list.
    printerCell->addWidget(printerCombo_, 0, 0);
    printerCell->addWidget(printerLabel_, 0, 0);
    v->addLayout(printerCell);
    connect(printerLabel_, &QPushButton::clicked, this, &PrintScreen::printerLabelClick);
    // activated is emitted for a user's choice only, so setCurrentIndex() in refresh() does not
    // come back here as a new choice. The paper list relies on the same rule, and the check box on
    // clicked.
    connect(printerCombo_, &QComboBox::activated, this, &PrintScreen::printerComboActivated);

    auto* paperRow = new QHBoxLayout;
    QLabel* paperCaption = caption(QStringLiteral("用紙サイズ"), "Label59", column);
    paperRow->addWidget(paperCaption);
    cb1_ = new QCheckBox(QStringLiteral("自動選択"), column);
    cb1_->setObjectName(QStringLiteral("CB1"));
    cb1_->setAccessibleName(QStringLiteral("用紙サイズの自動選択"));
    cb1_->setChecked(true);
    paperRow->addWidget(cb1_);
    paperRow->addStretch(1);
    v->addLayout(paperRow);
    connect(cb1_, &QCheckBox::clicked, this, &PrintScreen::CB1Clicked);
    paperLabel_ = new QPushButton(column);
    paperLabel_->setObjectName(QStringLiteral("paperLabel"));
    paperLabel_->setAccessibleName(QStringLiteral("選択中の用紙サイズ"));
    paperLabel_->setFocusPolicy(Qt::NoFocus);
    setPaperLabelHover(false);
    v->addWidget(paperLabel_);
    papreCombo_ = new QComboBox(column);
    papreCombo_->setObjectName(QStringLiteral("papreCombo"));
    papreCombo_->setAccessibleName(QStringLiteral("用紙サイズ"));
    // The paper list stays hidden while the size is chosen automatically. Clearing the box or
    // clicking the paper label brings it up, and picking an entry hides it again.
    papreCombo_->hide();
    paperCaption->setBuddy(papreCombo_);
    v->addWidget(papreCombo_);
    connect(paperLabel_, &QPushButton::clicked, this, &PrintScreen::paperLabelClick);
    connect(papreCombo_, &QComboBox::activated, this, &PrintScreen::papreComboActivated);
    v->addSpacing(10);

    v->addWidget(caption(QStringLiteral("Step.2"), "Label52", column, true));
    v->addWidget(caption(QStringLiteral("「用紙の種類」、"), "Label56", column));
    v->addWidget(caption(QStringLiteral("「印刷品質」を"), "Label57", column));
    v->addWidget(caption(QStringLiteral("設定します。"), "Label58", column));
    initLabel_ = new ImageLabel(ButtonArt::PrinterSetup, QStringLiteral("initLabel"),
                                QStringLiteral("用紙の種類と印刷品質をプリンタの画面で設定します"),
                                true, column);
    v->addWidget(initLabel_, 0, Qt::AlignHCenter);
    connect(initLabel_, &QAbstractButton::clicked, this, &PrintScreen::initLabelClick);
    v->addSpacing(10);

    v->addWidget(caption(QStringLiteral("Step.3"), "Label63", column, true));
    printLabel_ = new ImageLabel(ButtonArt::Printing, QStringLiteral("printLabel"),
                                 QStringLiteral("表示中のページを印刷します"), true, column);
    v->addWidget(printLabel_, 0, Qt::AlignHCenter);
    connect(printLabel_, &QAbstractButton::clicked, this, &PrintScreen::printLabelClick);

    auto* option = new QWidget(column);
    option->setObjectName(QStringLiteral("PrintOption"));
    option->setAccessibleName(QStringLiteral("連続印刷の設定"));
    auto* o = new QHBoxLayout(option);
    o->setContentsMargins(0, 0, 0, 0);
    chkPrintCont_ = new QCheckBox(QStringLiteral("連続印刷"), option);
    chkPrintCont_->setObjectName(QStringLiteral("chkPrintCont"));
    chkPrintCont_->setAccessibleName(QStringLiteral("連続印刷"));
    // The two radio buttons share a parent, so Qt makes them exclusive. Both start unchecked,
    // which printLabelClick() passes on as RunChoice::None.
    rdoOdd_ = new QRadioButton(QStringLiteral("奇数"), option);
    rdoOdd_->setObjectName(QStringLiteral("rdoOdd"));
    rdoOdd_->setAccessibleName(QStringLiteral("奇数"));
    rdoEven_ = new QRadioButton(QStringLiteral("偶数"), option);
    rdoEven_->setObjectName(QStringLiteral("rdoEven"));
    rdoEven_->setAccessibleName(QStringLiteral("偶数"));
    o->addWidget(chkPrintCont_);
    o->addWidget(rdoOdd_);
    o->addWidget(rdoEven_);
    o->addStretch(1);
    v->addWidget(option);
    v->addSpacing(10);

    pdfLabel_ = new ImageLabel(ButtonArt::ExportPdf, QStringLiteral("pdfLabel"),
                               QStringLiteral("本全体をPDFファイルに保存します"), true, column);
    v->addWidget(pdfLabel_, 0, Qt::AlignHCenter);
    connect(pdfLabel_, &QAbstractButton::clicked, this, &PrintScreen::pdfLabelClick);
    v->addStretch(1);
}

void PrintScreen::attach(PrinterLayer& printer, std::unique_ptr<PrintPageSource> source,
                         UserFeedback& feedback) {
    // The old model was built on the old source, so it goes before the source is replaced. The new
    // model gets a reference to the source that source_ owns, and the printer and feedback stay
    // the caller's and must outlive their use here.
    model_.reset();
    source_ = std::move(source);
    feedback_ = &feedback;
    printer_ = &printer;
    model_ = std::make_unique<PrintScreenModel>(printer, *source_, feedback);
    model_->changed = [this] { refresh(); };
    // A printer-list change noticed by the layer itself comes through the same guard.
    printer.setChangeHandler([this] {
        // A notice that arrives during model work is dropped, not queued. A later poll can still
        // pick the change up, because it compares against the names in the model's state.
        if (busy_ || !model_) return;
        rebuilding([this] { model_->PrintersChanged(); });
    });
}

void PrintScreen::observe(TForm2& document) {
    // One document is observed at a time: a second call leaves the first document before joining
    // the new one, and the same document passed twice is not registered twice.
    if (document_) document_->removeObserver(this);
    document_ = &document;
    document_->addObserver(this);
}

QWidget* PrintScreen::previewFrame() const {
    return prtFrame_;
}

void PrintScreen::setPaperLabelHover(bool on) {
    paperLabel_->setStyleSheet(on ? kNameLabelStyle + kNameLabelHoverStyle : kNameLabelStyle);
}

void PrintScreen::refresh() {
    if (!model_) return;
    const PrintScreenState& s = model_->state;
    {
        // The widgets are being set from the model, so their signals are held back until the block
        // ends. The index is set after the list is filled, since removing or adding entries can
        // move the current one.
        const QSignalBlocker blockPrinters(printerCombo_), blockPapers(papreCombo_),
            blockAuto(cb1_);
        fillList(printerCombo_, s.printerNames);
        printerCombo_->setCurrentIndex(s.printerIndex);
        printerCombo_->setEnabled(s.printerEnabled);
        fillList(papreCombo_, s.paperNames);
        papreCombo_->setCurrentIndex(s.paperIndex);
        papreCombo_->setEnabled(s.paperEnabled);
        cb1_->setChecked(s.autoPaper);
    }
    printerLabel_->setText(s.printerLabel);
    printerLabel_->setToolTip(s.printerHint);
    printerLabel_->setAccessibleDescription(s.printerHint);
    paperLabel_->setText(s.paperLabel);
    paperLabel_->setToolTip(s.paperHint);
    paperLabel_->setAccessibleDescription(s.paperHint);
    // The hover colour invites a click, so it is shown only with automatic paper off;
    // paperLabelClick() ignores clicks while the box is checked.
    setPaperLabelHover(!s.autoPaper);
    if (!model_->preview.isNull()) {
        printImage_->setPixmap(QPixmap::fromImage(model_->preview));
    } else {
        // Without a printer: why there is no sheet to show.
        printImage_->clear();
        printImage_->setText(printerStatusText(model_->status));
    }
}

void PrintScreen::rebuilding(const std::function<void()>& op) {
    Busy busy(*this);
    // Counted before the operation runs. A page change that was noted earlier then finds a
    // different number in builds_ and leaves the screen alone.
    ++builds_;
    op();
}

void PrintScreen::rebuild() {
    if (!model_) return;
    rebuilding([this] { model_->PrintStart(); });
}

void PrintScreen::prepare() {
    const bool first = !visited_;
    visited_ = true;
    if (printStart) {
        printStart(first);
        return;
    }
    if (!model_) return;
    // The empty printer label decides which set-up runs, not visited_, which is only handed to
    // printStart. Off and then on leaves the box on, and both steps count as one rebuild.
    if (model_->state.printerLabel.isEmpty()) {
        // First visit: the lists from the printer's own settings, then the paper chosen for
        // the page with "自動選択" on (each change of the box runs its handler).
        rebuilding([this] {
            model_->CB1Click(false);
            model_->CB1Click(true);
        });
    } else {
        rebuild();
    }
}

void PrintScreen::leave() {
    papreCombo_->hide();
    printImage_->clear();
    if (model_) model_->leave();
}

void PrintScreen::printerLabelClick() {
    if (!printerCombo_->isEnabled()) return;
    printerCombo_->showPopup();
}

void PrintScreen::printerComboActivated(int index) {
    if (!model_) return;
    rebuilding([this, index] {
        // feedback_ needs no check of its own: attach() sets it before it creates the model, and
        // the model was tested above.
        feedback_->hourglass(true);
        model_->printerComboChange(index);
        feedback_->hourglass(false);
    });
}

void PrintScreen::paperLabelClick() {
    if (cb1_->isChecked() || !papreCombo_->isEnabled()) return;
    // The list must be visible before its popup opens, because Qt places the popup by the list's
    // position on screen.
    papreCombo_->show();
    papreCombo_->showPopup();
}

void PrintScreen::papreComboActivated(int index) {
    if (!model_) return;
    rebuilding([this, index] {
        papreCombo_->hide();
        model_->papreComboChange(index);
    });
}

void PrintScreen::CB1Clicked(bool checked) {
    if (!model_) return;
    rebuilding([this, checked] {
        papreCombo_->setVisible(!checked);
        model_->CB1Click(checked);
    });
}

void PrintScreen::initLabelClick() {
    if (!model_) return;
    // Held over the whole dialog. Its event loop keeps delivering timer ticks and poll answers,
    // and these must not rebuild the lists under it. Without a setupDialog callback the model is
    // told that the dialog was not confirmed. Only a confirmed dialog goes through rebuilding().
    Busy busy(*this);
    papreCombo_->hide();
    const bool accepted = setupDialog && setupDialog(window());
    if (accepted)
        rebuilding([this] { model_->setupDialogClosed(true); });
    else
        model_->setupDialogClosed(false);
}

void PrintScreen::printLabelClick() {
    if (!model_) return;
    // A run of pages switches the document's current page, which calls notifyCurrentPageChanged().
    // With the mark held those calls return at once instead of asking for a rebuild for each page.
    Busy busy(*this);
    papreCombo_->hide();
    const RunChoice choice = rdoOdd_->isChecked()    ? RunChoice::Odd
                             : rdoEven_->isChecked() ? RunChoice::Even
                                                     : RunChoice::None;
    model_->printLabelClick(chkPrintCont_->isChecked(), choice);
}

void PrintScreen::pdfLabelClick() {
    // Export works from the callbacks and the feedback object alone, so no model is asked for. A
    // cancelled file dialog returns before anything is written. The result of exportPdf is not
    // used, since a failure has already been shown.
    if (!exportPdf || !feedback_) return;
    Busy busy(*this);
    papreCombo_->hide();
    const QString start = pdfStartPath ? pdfStartPath() : QString();
    QString path;
    if (!feedback_->fileDialog(true, QStringLiteral("PDFファイル(*.pdf)|*.pdf"),
                               QStringLiteral("pdf"), start, path))
        return;
    exportPdf(path);
}

void PrintScreen::notifyCurrentPageChanged(int, int) {
    // The back of the leaf and the runs switch pages themselves.
    if (busy_ || !model_ || !isVisible() || pendingRebuild_ >= 0) return;
    // Any value from 0 up means a rebuild is already queued, so several page changes before the
    // timer fires lead to one rebuild. Example: noted at builds_ 4, a book type change raises it
    // to 5; 4 is not 5, so the queued rebuild is skipped.
    pendingRebuild_ = builds_;
    // After the operation that moved the page is complete; skipped when the screen was
    // rebuilt meanwhile (a book type change rebuilds it itself).
    QTimer::singleShot(0, this, [this] {
        // True when no rebuild has run since the note was made, so the preview still shows the old
        // page.
        const bool stale = pendingRebuild_ == builds_;
        pendingRebuild_ = -1;
        if (stale && !busy_ && isVisible()) rebuild();
    });
}

void PrintScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Polling needs a model, a listPrinters callback and a positive interval at the moment of
    // showing; setting them later has no effect until the next show. The first question comes
    // after one interval, not at once.
    if (model_ && listPrinters && pollIntervalMs > 0) poll_->start(pollIntervalMs);
}

void PrintScreen::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    poll_->stop();
}

void PrintScreen::startPoll() {
    // One query runs at a time. With ticks every 2 s and a query started at 2 s that takes 5 s,
    // the ticks at 4 and 6 s return here and the one at 8 s asks again.
    if (pollThread_ || !listPrinters) return;  // the last question is still open
    auto answer = std::make_shared<QStringList>();
    // The callback is copied into the thread, so replacing listPrinters meanwhile does no harm.
    // The answer is shared by both lambdas and needs no lock: the worker writes it before finished
    // is emitted, and the GUI thread reads it afterwards.
    pollThread_ = QThread::create([ask = listPrinters, answer] { *answer = ask(); });
    connect(pollThread_, &QThread::finished, this, [this, answer] {
        pollThread_->deleteLater();
        pollThread_ = nullptr;
        printerListPolled(*answer);
    });
    pollThread_->start();
}

void PrintScreen::printerListPolled(const QStringList& names) {
    // An answer can arrive after the screen was hidden, because hideEvent() stops the timer but
    // not a running query. A dropped answer is not lost for good, as the next poll asks afresh.
    // The lists are compared in order, so a changed order also counts as a change.
    if (busy_ || !model_ || !isVisible()) return;
    if (names == model_->state.printerNames) return;
    rebuilding([this] { model_->PrintersChanged(); });
}

}  // namespace tav
