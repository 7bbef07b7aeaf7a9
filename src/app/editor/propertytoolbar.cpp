/*
 * Shows the selected items' values in two rows of controls and writes the user's changes back to
 * those items. The struct c_ stands between widgets and rules: readControls copies the widgets
 * into it, the rules work on it and on the item list, and writeControls copies it back to the
 * widgets. User changes to items go through commit, which wraps one rule in one model edit; model
 * notices come in through followSelection. The flag loading_ marks the bar writing its own widgets
 * and busy_ marks a running commit, so neither is mistaken for user input.
 */
#include "editor/propertytoolbar.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/form2.h"
#include "edit/fontlist.h"
#include "editor/comboentries.h"

namespace tav {

namespace {

// The colour number holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0,
// green 128 and blue 255, the reverse of the order QRgb uses.
QColor fromColorRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The inverse of fromColorRef. Alpha is dropped and the top byte stays 0.
std::uint32_t toColorRef(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
           (std::uint32_t(c.blue()) << 16);
}

QIcon swatch(std::uint32_t color) {
    QPixmap pm(16, 12);
    pm.fill(fromColorRef(color));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so 15 by 11
    // just fits the 16 by 12 pixmap.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Some captions carry spaces as padding on the bar; these are kept on screen but left out of
    // the accessible name.
    l->setAccessibleName(text.trimmed());
    return l;
}

QLineEdit* editBox(const char* name, const QString& accessible, int maxLength, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessible);
    e->setMaxLength(maxLength);
    // The length limit also picks the width: a box made with the angle limit is 40 pixels wide,
    // others 56.
    e->setFixedWidth(maxLength == kAngleEditMaxLength ? 40 : 56);
    // Digits only: the key filter decides, and no input method composes into the box.
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}

QComboBox* pointBox(const char* name, const QString& accessible, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(accessible);
    c->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list, which should
    // keep only the preset entries.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(toolbarPointEntries());
    c->lineEdit()->setMaxLength(kPropertyEditMaxLength);
    c->lineEdit()->setAccessibleName(accessible);
    c->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    c->setFixedWidth(64);
    return c;
}

QToolButton* textButton(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setAccessibleName(text);
    // The buttons are checkable but not exclusive, so a click toggles only the clicked one. The
    // click handlers and writeControls set the state of the whole group themselves.
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

PropertyToolbar::PropertyToolbar(TForm2& form, QWidget* parent) : QWidget(parent), f_(form) {
    setObjectName(QStringLiteral("PropertyToolbar"));
    setAccessibleName(QStringLiteral("プロパティ"));

    panel2_ = new QWidget(this);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel2_->setAccessibleName(QStringLiteral("BOXの位置指定"));
    auto* pl = new QHBoxLayout(panel2_);
    pl->setContentsMargins(2, 0, 2, 0);
    auto* label10 = caption(QStringLiteral("BOXの位置指定"), panel2_);
    label10->setObjectName(QStringLiteral("Label10"));
    pl->addWidget(label10);
    const QString mm = QStringLiteral("mm");
    // Adds one label, box and unit to the panel. The label's text is also the box's accessible
    // name.
    auto addEdit = [&](const char* name, const QString& label) {
        pl->addWidget(caption(label, panel2_));
        QLineEdit* e = editBox(name, label, kPropertyEditMaxLength, panel2_);
        pl->addWidget(e);
        pl->addWidget(caption(mm, panel2_));
        return e;
    };
    edtPlaceX_ = addEdit("edtPlaceX", QStringLiteral("X"));
    edtPlaceY_ = addEdit("edtPlaceY", QStringLiteral("Y"));
    edtWidth_ = addEdit("edtWidth", QStringLiteral("幅"));
    edtHeight_ = addEdit("edtHeight", QStringLiteral("高"));

    toolBar2_ = new QToolBar(this);
    toolBar2_->setObjectName(QStringLiteral("ToolBar2"));
    toolBar2_->setAccessibleName(QStringLiteral("文字と色"));
    toolBar2_->addWidget(caption(QStringLiteral("フォント"), toolBar2_));
    cmbFont_ = new QComboBox(toolBar2_);
    cmbFont_->setObjectName(QStringLiteral("cmbFont"));
    cmbFont_->setAccessibleName(QStringLiteral("フォント"));
    // The width follows this character count and not the longest face name, so a refilled font
    // list does not change the bar's layout.
    cmbFont_->setMinimumContentsLength(12);
    cmbFont_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    toolBar2_->addWidget(cmbFont_);
    cmbFontSize_ = pointBox("cmbFontSize", QStringLiteral("大きさ(pt)"), toolBar2_);
    toolBar2_->addWidget(cmbFontSize_);
    toolBar2_->addWidget(caption(QStringLiteral(" 行間 "), toolBar2_));
    cmbRowInterval_ = pointBox("cmbRowInterval", QStringLiteral("行間"), toolBar2_);
    toolBar2_->addWidget(cmbRowInterval_);
    toolBar2_->addWidget(caption(QStringLiteral(" 文字方向 "), toolBar2_));
    tlbTextYoko_ = textButton("tlbTextYoko", QStringLiteral("横書き"), toolBar2_);
    tlbTextTate_ = textButton("tlbTextTate", QStringLiteral("縦書き"), toolBar2_);
    toolBar2_->addWidget(tlbTextYoko_);
    toolBar2_->addWidget(tlbTextTate_);
    toolBar2_->addWidget(caption(QStringLiteral("  文字揃え "), toolBar2_));
    tlbTextLeft_ = textButton("tlbTextLeft", QStringLiteral("頭揃え"), toolBar2_);
    tlbTextCenter_ = textButton("tlbTextCenter", QStringLiteral("中央揃え"), toolBar2_);
    tlbTextRight_ = textButton("tlbTextRight", QStringLiteral("後揃え"), toolBar2_);
    toolBar2_->addWidget(tlbTextLeft_);
    toolBar2_->addWidget(tlbTextCenter_);
    toolBar2_->addWidget(tlbTextRight_);
    toolBar2_->addWidget(caption(QStringLiteral("角度"), toolBar2_));
    edtAngle_ = editBox("edtAngle", QStringLiteral("角度"), kAngleEditMaxLength, toolBar2_);
    toolBar2_->addWidget(edtAngle_);
    toolBar2_->addWidget(caption(QStringLiteral("色"), toolBar2_));
    colorBox1_ = new QComboBox(toolBar2_);
    colorBox1_->setObjectName(QStringLiteral("ColorBox1"));
    colorBox1_->setAccessibleName(QStringLiteral("色"));
    // Row i of the box is entry i of c_.colorBox. readControls and writeControls pass the index
    // across unchanged, so the rows must keep this order.
    for (int i = 0; i < c_.colorBox.count(); ++i)
        colorBox1_->addItem(swatch(c_.colorBox.colorAt(i)), c_.colorBox.nameAt(i));
    toolBar2_->addWidget(colorBox1_);

    // Two rows: Panel2 (after whatever the host puts in front of it), then ToolBar2.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    firstRow_ = new QHBoxLayout;
    firstRow_->setContentsMargins(0, 0, 0, 0);
    firstRow_->addWidget(panel2_);
    // The stretch takes the spare width, so the panel and anything inserted before it stay packed
    // to the left.
    firstRow_->addStretch(1);
    rows->addLayout(firstRow_);
    secondRow_ = new QHBoxLayout;
    secondRow_->setContentsMargins(0, 0, 0, 0);
    // Only the tool bar stretches; widgets appended later keep their own width at the right end.
    secondRow_->addWidget(toolBar2_, 1);
    rows->addLayout(secondRow_);

    // For the two combo boxes the filter goes on the inner line edit, since that is the widget
    // that receives the typed keys.
    for (QObject* box :
         {static_cast<QObject*>(edtPlaceX_), static_cast<QObject*>(edtPlaceY_),
          static_cast<QObject*>(edtWidth_), static_cast<QObject*>(edtHeight_),
          static_cast<QObject*>(edtAngle_), static_cast<QObject*>(cmbFontSize_->lineEdit()),
          static_cast<QObject*>(cmbRowInterval_->lineEdit())})
        box->installEventFilter(this);

    // The signal activated comes only from a choice by the user, not from setCurrentIndex. After a
    // successful apply the controls are loaded again from the items, so they show what was really
    // stored; after a failure they keep the rule's values.
    connect(cmbFont_, &QComboBox::activated, this, [this] {
        if (loading_) return;
        commit([this] {
            ApplyResult r = ApplyProperties(f_.list().items, pageContext(), c_,
                                            f_.list().shapeColor, f_.feedback());
            if (!r.failed) ShowSelectionProperties(f_.list().items, pageContext(), c_);
            return r;
        });
    });
    connect(cmbFontSize_, &QComboBox::activated, this, [this] { pointBoxCloseUp(); });
    connect(cmbRowInterval_, &QComboBox::activated, this, [this] { pointBoxCloseUp(); });
    connect(tlbTextYoko_, &QToolButton::clicked, this, [this] { directionClicked(false); });
    connect(tlbTextTate_, &QToolButton::clicked, this, [this] { directionClicked(true); });
    connect(tlbTextLeft_, &QToolButton::clicked, this,
            [this] { alignmentClicked(AlignmentButton::Head); });
    connect(tlbTextCenter_, &QToolButton::clicked, this,
            [this] { alignmentClicked(AlignmentButton::Centre); });
    connect(tlbTextRight_, &QToolButton::clicked, this,
            [this] { alignmentClicked(AlignmentButton::Tail); });
    connect(colorBox1_, &QComboBox::activated, this, [this](int i) { colorActivated(i); });

    // Gives the widgets the starting values and enabled states of c_ before the first notice from
    // the model can arrive.
    writeControls();
    f_.addObserver(this);
    // Hosted in a window: that window becoming active rebuilds the face list (a top-level bar
    // hears it in changeEvent).
    if (parent) {
        activationSource_ = parent->window();
        activationSource_->installEventFilter(this);
    }
}

PropertyToolbar::~PropertyToolbar() {
    // The model outlives this call and would otherwise go on notifying a destroyed bar.
    f_.removeObserver(this);
}

// Each call inserts at position 0, so the widget added last stands leftmost. The layout makes the
// widget a child of the bar, which then owns it.
void PropertyToolbar::insertLeading(QWidget* w) {
    firstRow_->insertWidget(0, w);
}

void PropertyToolbar::appendTrailing(QWidget* w) {
    secondRow_->addWidget(w);
}

// Read from the book on each call, so a rule works with the page that is current at that moment.
PageContext PropertyToolbar::pageContext() const {
    return PageContext{f_.book().bookTypeName, f_.book().currentPage, f_.book().pageSide};
}

bool PropertyToolbar::anySelected() const {
    const auto& items = f_.list().items;
    // Items count from 1; slot 0 is never treated as selected.
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i].selected) return true;
    return false;
}

void PropertyToolbar::showSelectionProperties() {
    // During a commit the control values are the rule's own (it may have reset a box); at
    // other times the widgets hold what the user typed since.
    if (!busy_) readControls();
    // Since c_ was refreshed just before, any value the rule leaves alone is written back as the
    // user typed it.
    ShowSelectionProperties(f_.list().items, pageContext(), c_);
    writeControls();
}

// Runs one rule as one undoable edit. It does nothing and returns an empty result when a commit is
// already running or nothing is selected, so no undo step is made then. The flag busy_ stays set
// through the edit and its notices: a notice that leads back to showSelectionProperties must not
// read the widgets, which still hold the old input, over values the rule has just set in c_.
template <class Rule>
ApplyResult PropertyToolbar::commit(Rule&& rule) {
    if (busy_ || !anySelected()) return {};
    busy_ = true;
    // Must come before the edit, because the rule sees only c_ and not the widgets.
    readControls();
    ApplyResult r;
    f_.edit(kUndoItems, DocumentObserver::kPageItems, [&] {
        r = rule();
        // Tells edit whether the items changed; the rest of the result goes back to the caller
        // through r.
        return r.changed;
    });
    // Done even when no item changed, so that a box the rule has reset shows its new value. It
    // comes before busy_ is cleared, so focus events caused by the writing do not start another
    // commit.
    writeControls();
    busy_ = false;
    return r;
}

ApplyResult PropertyToolbar::applyProperties() {
    return commit([this] {
        return ApplyProperties(f_.list().items, pageContext(), c_, f_.list().shapeColor,
                               f_.feedback());
    });
}

void PropertyToolbar::fillFontList() {
    // What the boxes show now, typed but not yet committed, stays in them.
    if (!busy_) readControls();
    c_.fontEntries = FillFontList();
    // An index into the old list could name a different face in the new one, so the choice is
    // cleared.
    c_.fontIndex = -1;
    writeControls();
}

void PropertyToolbar::followSelection() {
    if (loading_) return;
    if (anySelected()) {
        // With a selection the controls are loaded on every notice. Without one, the branch below
        // runs only while a text button is still enabled or pressed, so repeated notices rewrite
        // nothing.
        showSelectionProperties();
    } else if (c_.textButtonsEnabled || c_.direction != WritingDirection::None ||
               c_.alignment != AlignmentButton::None) {
        // Nothing selected (toolmask): the text buttons are released and disabled, every box
        // keeps what it shows.
        if (!busy_) readControls();
        maskTextButtons(c_);
        writeControls();
    }
}

void PropertyToolbar::notifyPageChanged(int page, int flags) {
    // Edits and selection changes; a repaint for the pointer, the zoom or the scroll alone
    // leaves a box the user is typing into alone.
    if (page == f_.book().currentPage &&
        (flags & (DocumentObserver::kPageItems | DocumentObserver::kPageSelection)))
        followSelection();
}

// Both page numbers are ignored, since followSelection looks at the current list itself.
void PropertyToolbar::notifyCurrentPageChanged(int, int) {
    followSelection();
}

void PropertyToolbar::clearFontSizeBox() {
    // writeControls below rewrites all boxes, so text typed into the others is fetched first or it
    // would be lost. No item is touched.
    if (!busy_) readControls();
    c_.fontSize = {QString(), -1};
    writeControls();
}

// Takes over values only. Enabled states, the face list and the custom colour exist in c_ alone
// and are left as they are.
void PropertyToolbar::readControls() {
    c_.placeX = edtPlaceX_->text();
    c_.placeY = edtPlaceY_->text();
    c_.width = edtWidth_->text();
    c_.height = edtHeight_->text();
    c_.angle = edtAngle_->text();
    c_.fontIndex = cmbFont_->currentIndex();
    auto readPoint = [](QComboBox* box, ComboState& s) {
        s.text = box->currentText();
        // Typing into the box leaves it showing no entry unless the text is one.
        const int i = box->currentIndex();
        // If "12" was chosen and the user types "13", the box may still report the row of "12";
        // the texts differ, so the index becomes -1 and the typed text counts.
        s.index = (i >= 0 && box->itemText(i) == s.text) ? i : -1;
    };
    readPoint(cmbFontSize_, c_.fontSize);
    readPoint(cmbRowInterval_, c_.rowInterval);
    // The first pressed button wins, and None means that neither is pressed. The alignment below
    // is read the same way.
    c_.direction = tlbTextYoko_->isChecked()   ? WritingDirection::Horizontal
                   : tlbTextTate_->isChecked() ? WritingDirection::Vertical
                                               : WritingDirection::None;
    c_.alignment = tlbTextLeft_->isChecked()     ? AlignmentButton::Head
                   : tlbTextCenter_->isChecked() ? AlignmentButton::Centre
                   : tlbTextRight_->isChecked()  ? AlignmentButton::Tail
                                                 : AlignmentButton::None;
    c_.colorBox.index = colorBox1_->currentIndex();
}

// Brings all widgets in line with c_. The old value of loading_ is restored at the end instead of
// false, so a nested call does not lift the guard of the outer one.
void PropertyToolbar::writeControls() {
    const bool wasLoading = loading_;
    loading_ = true;
    auto setEdit = [](QLineEdit* e, const QString& text, bool enabled) {
        // setText moves the cursor to the end and drops the selection, so a box that already shows
        // the right text is left alone.
        if (e->text() != text) e->setText(text);
        e->setEnabled(enabled);
    };
    setEdit(edtPlaceX_, c_.placeX, c_.placeEnabled);
    setEdit(edtPlaceY_, c_.placeY, c_.placeEnabled);
    setEdit(edtWidth_, c_.width, c_.sizeEnabled);
    setEdit(edtHeight_, c_.height, c_.sizeEnabled);
    setEdit(edtAngle_, c_.angle, c_.angleEnabled);

    setComboEntries(cmbFont_, c_.fontEntries, c_.fontIndex);
    auto setPoint = [](QComboBox* box, const ComboState& s) {
        // The index must be set before the text, because setCurrentIndex replaces the text of an
        // editable box. For "13" with index -1 the first call empties the box and the second
        // writes "13"; the other way round the box would end up empty.
        box->setCurrentIndex(s.index);
        box->setEditText(s.text);
    };
    setPoint(cmbFontSize_, c_.fontSize);
    setPoint(cmbRowInterval_, c_.rowInterval);
    for (QWidget* w : {static_cast<QWidget*>(cmbFont_), static_cast<QWidget*>(cmbFontSize_),
                       static_cast<QWidget*>(cmbRowInterval_)})
        w->setEnabled(c_.textControlsEnabled);
    for (QToolButton* b : {tlbTextYoko_, tlbTextTate_, tlbTextLeft_, tlbTextCenter_, tlbTextRight_})
        b->setEnabled(c_.textButtonsEnabled);
    // setChecked does not emit clicked, so these lines do not start the click handlers.
    tlbTextYoko_->setChecked(c_.direction == WritingDirection::Horizontal);
    tlbTextTate_->setChecked(c_.direction == WritingDirection::Vertical);
    tlbTextLeft_->setChecked(c_.alignment == AlignmentButton::Head);
    tlbTextCenter_->setChecked(c_.alignment == AlignmentButton::Centre);
    tlbTextRight_->setChecked(c_.alignment == AlignmentButton::Tail);

    // Only entry 0 can change its colour after construction, so only its icon is drawn again.
    colorBox1_->setItemIcon(0, swatch(c_.colorBox.customColor));
    colorBox1_->setCurrentIndex(c_.colorBox.index);
    colorBox1_->setEnabled(c_.colorEnabled);
    loading_ = wasLoading;
}

// Serves two kinds of watched object: the host window, for its activation, and the input boxes,
// for keys and loss of focus. The window is dealt with first and its events are passed on, so its
// keys never reach filterKey.
bool PropertyToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == activationSource_) {
        if (event->type() == QEvent::ActivationChange && activationSource_->isActiveWindow())
            fillFontList();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return filterKey(watched, static_cast<QKeyEvent*>(event));
    // The line edits of the two point boxes are filtered too but are not committed here; their
    // text is applied by Enter or by a choice from the list. The flags keep out focus changes made
    // by the bar itself, for instance when writeControls disables the focused box.
    if (event->type() == QEvent::FocusOut && !loading_ && !busy_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving a box for another control commits it; the window losing the focus or a
        // pop-up opening does not.
        const bool edit = watched == edtPlaceX_ || watched == edtPlaceY_ || watched == edtWidth_ ||
                          watched == edtHeight_ || watched == edtAngle_;
        if (edit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            applyProperties();
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up and false when the box should handle it. The window's key
// map, if one is set, comes first; then the input rule judges the character, and Enter commits the
// box.
bool PropertyToolbar::filterKey(QObject* box, QKeyEvent* key) {
    if (formKeyPreview && formKeyPreview(key)) return true;
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit) return false;
    QChar ch;
    // Backspace and both Enter keys are turned into fixed control characters, so the rules below
    // need to know only one code for each.
    if (key->key() == Qt::Key_Backspace)
        ch = QLatin1Char('\b');
    else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        ch = QLatin1Char('\r');
    else if (!key->text().isEmpty())
        ch = key->text().front();
    else
        return false;  // keys that type nothing (arrows, Tab, Delete) work as in any box

    // Describes the box as text, start and length of the selection. "123" with "23" selected gives
    // start 1 and length 2; with nothing selected and the cursor at the end it gives 3 and 0.
    EditBoxText t{edit->text(),
                  edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition(),
                  static_cast<int>(edit->selectedText().size())};
    // Only the two position boxes use InputEdit2; sizes, angle and the point boxes use InputEdit.
    const bool signedBox = edit == edtPlaceX_ || edit == edtPlaceY_;
    const KeyVerdict v = signedBox ? InputEdit2(t, ch) : InputEdit(t, ch);
    if (v == KeyVerdict::Drop) return true;
    // The rule may have edited t itself. Its text is written back before the verdict is looked at,
    // so a key that still goes on to the box acts on the new text and cursor.
    if (t.text != edit->text()) {
        edit->setText(t.text);
        edit->setCursorPosition(t.selStart);
    }
    if (v == KeyVerdict::Done) return true;
    if (ch != QLatin1Char('\r')) return false;  // the key goes on to the box
    // For a point box the rule must know in which of the two Enter was pressed; the plain boxes
    // share the general apply.
    if (edit == cmbFontSize_->lineEdit())
        pointBoxEnter(&PropertyControls::fontSize);
    else if (edit == cmbRowInterval_->lineEdit())
        pointBoxEnter(&PropertyControls::rowInterval);
    else
        applyProperties();
    return true;
}

// The member pointer names the field of c_ that Enter was pressed in. The tav:: prefix is needed
// because this method hides the free function of the same name.
void PropertyToolbar::pointBoxEnter(ComboState PropertyControls::*box) {
    commit([this, box] {
        return tav::pointBoxEnter(box, f_.list().items, pageContext(), c_, f_.list().shapeColor,
                                  f_.feedback());
    });
}

// Both point boxes share this handler, and the rule gets no hint which list was used; it finds
// both states in c_, freshly read by commit.
void PropertyToolbar::pointBoxCloseUp() {
    if (loading_) return;
    commit([this] {
        return tav::pointBoxCloseUp(f_.list().items, pageContext(), c_, f_.list().shapeColor,
                                    f_.feedback());
    });
}

// The click has already toggled its button, so pressing the one that was down would release it.
// Setting both states keeps exactly one down, and this must happen before commit reads them.
void PropertyToolbar::directionClicked(bool vertical) {
    tlbTextYoko_->setChecked(!vertical);
    tlbTextTate_->setChecked(vertical);
    f_.editor().toolbar.horizontalDown = !vertical;
    f_.editor().toolbar.verticalDown = vertical;
    commit([this] {
        // Two steps may change the items here, and only ApplyProperties reports on itself.
        // Comparing with this copy covers both, so a change made by FontTateYoko alone still
        // counts as an edit.
        const std::vector<TItemStatus> before = f_.list().items;
        f_.FontTateYoko();
        // FontTateYoko may have changed the items since commit read the controls. Loading the
        // controls again keeps ApplyProperties from writing the earlier values back over its work.
        ShowSelectionProperties(f_.list().items, pageContext(), c_);
        ApplyResult r = ApplyProperties(f_.list().items, pageContext(), c_, f_.list().shapeColor,
                                        f_.feedback());
        r.changed = f_.list().items != before;
        return r;
    });
}

// As with the direction, all three states are set so that a second click on the pressed button
// leaves it down; applyProperties then reads them from the widgets.
void PropertyToolbar::alignmentClicked(AlignmentButton button) {
    tlbTextLeft_->setChecked(button == AlignmentButton::Head);
    tlbTextCenter_->setChecked(button == AlignmentButton::Centre);
    tlbTextRight_->setChecked(button == AlignmentButton::Tail);
    applyProperties();
}

void PropertyToolbar::colorActivated(int index) {
    if (loading_) return;
    if (index == 0) {
        // The custom entry: the user picks its colour.
        const QColor chosen = QColorDialog::getColor(fromColorRef(c_.colorBox.customColor), this,
                                                     QStringLiteral("色の設定"));
        // Cancelling the dialog gives an invalid colour: the previous custom colour then stays and
        // is the one applied below.
        if (chosen.isValid()) c_.colorBox.customColor = toColorRef(chosen);
        colorBox1_->setItemIcon(0, swatch(c_.colorBox.customColor));
    }
    // The chosen index is not passed on, because commit reads it from the box.
    applyProperties();
}

// The event also arrives when the window loses activation, and isActiveWindow rules that case out.
void PropertyToolbar::changeEvent(QEvent* event) {
    // The main window becoming active again (after every dialog) rebuilds the face list.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) fillFontList();
    QWidget::changeEvent(event);
}

}  // namespace tav
