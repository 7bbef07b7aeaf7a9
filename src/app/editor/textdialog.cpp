/*
 * Shows the text dialog and carries an accepted edit back into the page. The rules work on the
 * plain state in d_, not on the widgets: a handler pulls the widgets into d_, runs one rule there
 * and pushes the result back out. editText drives the whole run: it copies the item into an
 * exchange, load fills the dialog from it, exec waits for OK or cancel, and only an accepted
 * exchange is written to the items. loading_ marks the time when push writes the widgets, so that
 * their change signals are not taken for typing.
 */
#include "editor/textdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "document/form2.h"
#include "editor/comboentries.h"

namespace tav {

namespace {

QLabel* captionLabel(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(text);
    l->setStyleSheet(QStringLiteral("color: #808080;"));
    return l;
}

}  // namespace

// Signals are connected last, after the widgets are filled, so the changes made during set-up,
// such as addItems putting the first size into the edit field, reach no handler. x_ stays null
// until load.
Tmoji::Tmoji(UserFeedback& feedback, QWidget* parent, MojiFontSource fonts)
    : QDialog(parent), fb_(feedback), d_(std::move(fonts)) {
    setObjectName(QStringLiteral("moji"));
    setWindowTitle(QStringLiteral("文字"));
    setAccessibleName(QStringLiteral("文字"));
    setModal(true);
    setFixedSize(569, 329);
    // Form colour 0x5A5A5A; the panel and the check boxes 0xC9C9C9.
    setStyleSheet(
        QStringLiteral("QDialog#moji { background: #5a5a5a; }"
                       "QCheckBox { background: #c9c9c9; }"));

    auto* label4 = captionLabel("Label4", QStringLiteral("文字の変更"), this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setAccessibleName(QStringLiteral("文字"));
    memo_->setFixedSize(537, 201);
    memo_->setAttribute(Qt::WA_InputMethodEnabled, true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Shape2"));
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QWidget#Shape2 { background: #c9c9c9; }"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);

    comboBox2_ = new QComboBox(panel);
    comboBox2_->setObjectName(QStringLiteral("ComboBox2"));
    comboBox2_->setAccessibleName(QStringLiteral("大きさ(pt)"));
    comboBox2_->setEditable(true);
    // A typed size stays in the edit field only; Enter does not add it to the list.
    comboBox2_->setInsertPolicy(QComboBox::NoInsert);
    comboBox2_->addItems(mojiSizeEntries());
    comboBox2_->lineEdit()->setAccessibleName(QStringLiteral("大きさ(pt)"));
    spinEdit1_ = new QSpinBox(panel);
    spinEdit1_->setObjectName(QStringLiteral("SpinEdit1"));
    spinEdit1_->setAccessibleName(QStringLiteral("行間隔(pt)"));
    spinEdit1_->setRange(kSpacingMin, kSpacingMax);
    comboBox1_ = new QComboBox(panel);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->setAccessibleName(QStringLiteral("フォントの変更"));
    label1_ = new QLabel(panel);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAccessibleName(QStringLiteral("フォントの変更"));
    label1_->setStyleSheet(
        QStringLiteral("QLabel { background: white; color: #808080; }"
                       "QLabel:hover { background: #8080c0; color: white; }"));
    checkBox1_ = new QCheckBox(QStringLiteral("縦書き"), panel);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1_->setAccessibleName(QStringLiteral("縦書き"));
    checkBox2_ = new QCheckBox(QStringLiteral("すべてのフォントを表示"), panel);
    checkBox2_->setObjectName(QStringLiteral("CheckBox2"));
    checkBox2_->setAccessibleName(QStringLiteral("すべてのフォントを表示"));
    checkBox2_->hide();

    grid->addWidget(captionLabel("Label2", QStringLiteral("大きさ(pt)"), panel), 0, 0);
    grid->addWidget(comboBox2_, 0, 1);
    grid->addWidget(captionLabel("Label8", QStringLiteral("行間隔(pt)"), panel), 0, 2);
    grid->addWidget(spinEdit1_, 0, 3);
    grid->addWidget(checkBox1_, 0, 4);
    grid->addWidget(label1_, 1, 0, 1, 2);
    grid->addWidget(comboBox1_, 1, 2, 1, 3);
    grid->addWidget(checkBox2_, 2, 0, 1, 5);

    label3_ = new QPushButton(QStringLiteral("OK"), this);
    label3_->setObjectName(QStringLiteral("Label3"));
    label3_->setAccessibleName(QStringLiteral("OK"));
    label0_ = new QPushButton(QStringLiteral("キャンセル"), this);
    label0_->setObjectName(QStringLiteral("Label_0"));
    label0_->setAccessibleName(QStringLiteral("キャンセル"));
    for (QPushButton* b : {label3_, label0_}) {
        b->setToolTip(QStringLiteral("タイトル画面に戻ります"));
        // Keeps Enter in a field such as the size box from pressing one of these buttons.
        b->setAutoDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(label4);
    buttons->addStretch(1);
    buttons->addWidget(label3_);
    buttons->addWidget(label0_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 8, 16, 8);
    v->addWidget(memo_);
    v->addWidget(panel);
    v->addLayout(buttons);

    connect(label3_, &QPushButton::clicked, this, &Tmoji::okClicked);
    connect(label0_, &QPushButton::clicked, this, &Tmoji::cancelClicked);
    // clicked and activated come from the user only, so the setChecked and index calls in push
    // cannot run these handlers again.
    connect(checkBox1_, &QCheckBox::clicked, this, [this] {
        pull();
        d_.CheckBox1Click();
        memo_->setFocus();
        push();
    });
    connect(checkBox2_, &QCheckBox::clicked, this, [this](bool checked) {
        pull();
        d_.setAllFonts(checked, true, fb_);
        push();
    });
    connect(comboBox1_, &QComboBox::activated, this, [this](int i) {
        pull();
        d_.chooseFont(i);
        push();
    });
    // editTextChanged also fires when push sets the text, hence the loading_ test. activated is
    // connected as well because picking the entry already shown changes no text. One pick can
    // therefore run the rule twice.
    auto sizeChanged = [this] {
        if (loading_) return;
        pull();
        d_.ComboBox2Change(fb_);
        push();
    };
    connect(comboBox2_, &QComboBox::editTextChanged, this, sizeChanged);
    connect(comboBox2_, &QComboBox::activated, this, sizeChanged);
}

// The dialog opens in the middle of the screen the main window is on, not over the window.
void Tmoji::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; the dialog then keeps the place the user gave it.
    if (e->spontaneous()) return;
    const QWidget* anchor = parentWidget() ? parentWidget()->window() : this;
    if (const QScreen* s = anchor->screen()) {
        // The frame rectangle is centred because move() places the frame's corner, not that of the
        // client area.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

// Only the address of `x` is kept, and OK and cancel write through it, so `x` must outlive the run
// of the dialog.
void Tmoji::load(MojiExchange& x) {
    x_ = &x;
    d_.FormActivate(x, fb_);
    x.mojiDirectionToggled = false;
    push();
    memo_->setFocus();
    // textCursor() returns a copy, so the caret moves only when the copy is set back.
    QTextCursor end = memo_->textCursor();
    end.movePosition(QTextCursor::End);
    memo_->setTextCursor(end);
}

// Does nothing during push: the widgets are then half old and half new, and reading them would
// overwrite values still waiting to be shown.
void Tmoji::pull() {
    if (loading_) return;
    d_.memoText = toCrLfText(memo_->toPlainText());
    d_.sizeText = comboBox2_->currentText();
    const int i = comboBox2_->currentIndex();
    // Typing leaves the combo's index where it was, so the index counts only while its entry still
    // matches the text. With an entry "12" picked and then edited to "13", the texts differ and
    // sizeIndex becomes -1.
    d_.sizeIndex = (i >= 0 && comboBox2_->itemText(i) == d_.sizeText) ? i : -1;
    d_.spacingText = spinEdit1_->cleanText();
    d_.fontIndex = comboBox1_->currentIndex();
    d_.vertical = checkBox1_->isChecked();
}

void Tmoji::push() {
    loading_ = true;
    QString plain = d_.memoText;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // setPlainText moves the caret to the start and drops the undo history, so it is called only
    // for a real difference. A state of "A\r\nB" compares as "A\nB", equal to an untouched box.
    if (memo_->toPlainText() != plain) memo_->setPlainText(plain);
    // The index goes first because setting it replaces the edit text. With sizeIndex -1 and
    // sizeText "13", this line empties the field and the next one puts "13" back; in the other
    // order the typed size would be lost.
    comboBox2_->setCurrentIndex(d_.sizeIndex);
    if (comboBox2_->currentText() != d_.sizeText) comboBox2_->setEditText(d_.sizeText);
    bool ok = false;
    const int spacing = d_.spacingText.toInt(&ok);
    // A text that is no whole number leaves the spin box as it is; a number outside kSpacingMin to
    // kSpacingMax is clamped by setValue.
    if (ok) spinEdit1_->setValue(spacing);
    setComboEntries(comboBox1_, d_.fontEntries, d_.fontIndex);
    label1_->setText(d_.label1);
    checkBox1_->setChecked(d_.vertical);
    checkBox2_->setChecked(d_.allFonts);
    loading_ = false;
}

void Tmoji::okClicked() {
    pull();
    if (!x_) return;
    // A failed check or a text CP932 cannot hold leaves the dialog open with the text intact.
    if (!d_.Label3Click(*x_, fb_)) return;
    // Shows what the rule left in the state, since the dialog object is reused after closing.
    push();
    accept();
}

void Tmoji::cancelClicked() {
    if (x_) d_.Label_0Click(*x_);
    reject();
}

// Valid items start at index 1; slot 0 is refused here and skipped by the selection loop below.
bool editText(TForm2& form, int item, Tmoji& dialog) {
    auto& items = form.list().items;
    if (item < 1 || item >= static_cast<int>(items.size()) || items[item].kind != kText)
        return false;
    // The dialog works on this copy, so a cancelled run returns before form.edit and leaves the
    // items as they were.
    MojiExchange x = mojiFromItem(items[item]);
    dialog.load(x);
    if (dialog.exec() != QDialog::Accepted) return false;
    form.edit(kUndoItems, DocumentObserver::kPageItems | DocumentObserver::kPageSelection, [&] {
        auto& list = form.list();
        const MojiWriteBack w = writeBackMoji(list.items, static_cast<std::size_t>(item), x);
        // The write-back can remove the item, so the flag is rebuilt from the items that remain.
        // If the removed one was the only selected item, it ends up false.
        list.anySelected = false;
        for (std::size_t i = 1; i < list.items.size(); ++i)
            list.anySelected = list.anySelected || list.items[i].selected;
        return w != MojiWriteBack::Ignored;
    });
    // True even when the write-back was Ignored, because the result reports the OK press and not a
    // change.
    return true;
}

}  // namespace tav
