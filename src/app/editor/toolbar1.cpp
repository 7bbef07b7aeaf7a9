/*
 * Builds a row of buttons from one table and keeps their look in step with the model. A click only
 * passes the button's number to editing_; checked and enabled states come back the other way, when
 * the model notifies this observer and showStates reads the editor's current values. The number in
 * the table ties together the click, the button group, the lookup and the states.
 */
#include "editor/toolbar1.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>

#include "document/form2.h"
#include "edit/canvasediting.h"

namespace tav {

namespace {

struct ToolButtonEntry {
    int n;
    const char* caption;
    const char* hint;
    bool tool;  // one of the group of check buttons
};

// The order here is the order on the bar, while the first value is the button's identity: 9 stands
// between 5 and 6. showStates uses the result of button() without a null check, so the numbers it
// names must stay in this table.
constexpr ToolButtonEntry kButtons[] = {
    {0, "選択", "選択ツール (F1)", true},
    {1, "文字", "文字ツール (F2)", true},
    {2, "四角", "四角ツール (F3)", true},
    {3, "丸", "丸ツール (F4)", true},
    {4, "拡縮", "拡大・縮小", true},
    {5, "回転", "回転ツール", true},
    {9, "スクロール", "スクロール（F5）", true},
    {6, "削除", "削除 (Del)", false},
    {7, "前面", "前面に移動 (Ctrl+f)", false},
    {14, "背面", "背面に移動 (Ctrl+b)", false},
    {8, "やり直し", "やり直し（Ctrl+z）", false},
    {11, "拡大", "ページ全体を拡大", false},
    {12, "縮小", "ページ全体を縮小", false},
};

// The button of each tool mode.
int buttonOfTool(ToolMode tool) {
    // Each number returned must belong to an entry with `tool` set, as showStates checks that
    // button. A value outside the cases falls back to 0, the select button.
    switch (tool) {
        case kToolSelect:
            return 0;
        case kToolText:
            return 1;
        case kToolRectangle:
            return 2;
        case kToolCircle:
            return 3;
        case kToolScale:
            return 4;
        case kToolRotate:
            return 5;
        case kToolScroll:
            return 9;
    }
    return 0;
}

}  // namespace

ToolBar1::ToolBar1(TForm2& model, CanvasEditing& editing, QWidget* parent)
    : QWidget(parent), f_(model), editing_(editing) {
    setObjectName(QStringLiteral("ToolBar1"));
    setAccessibleName(QStringLiteral("ツールバー"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const ToolButtonEntry& entry : kButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("ToolButton%1").arg(entry.n));
        b->setText(QString::fromUtf8(entry.caption));
        b->setToolTip(QString::fromUtf8(entry.hint));
        b->setAccessibleName(QString::fromUtf8(entry.hint));
        b->setFocusPolicy(Qt::NoFocus);  // the keyboard stays with the page and the fields
        if (entry.tool) {
            b->setCheckable(true);
            group->addButton(b, entry.n);
        }
        const int n = entry.n;
        connect(b, &QToolButton::clicked, this, [this, n] { editing_.toolButton(n); });
        layout->addWidget(b);
        buttons_[entry.n] = b;
    }
    note_ = new QLabel(photoLimitNote(), this);
    note_->setObjectName(QStringLiteral("PanelNote"));
    note_->setAccessibleName(photoLimitNote());
    layout->addWidget(note_);
    layout->addStretch(1);
    // Sets the first states directly, since notifications arrive only after the registration
    // below; the buttons must exist by then.
    showStates();
    f_.addObserver(this);
}

ToolBar1::~ToolBar1() {
    f_.removeObserver(this);
}

// Gives nullptr for a number that has no button.
QToolButton* ToolBar1::button(int n) const {
    const auto it = buttons_.find(n);
    return it == buttons_.end() ? nullptr : it->second;
}

QString ToolBar1::hint(int n) {
    for (const ToolButtonEntry& entry : kButtons)
        if (entry.n == n) return QString::fromUtf8(entry.hint);
    return QString();
}

// The argument is ignored here and below: both notices reread everything from the editor.
void ToolBar1::notifyToolChanged(ToolMode) {
    showStates();
}

void ToolBar1::notifyToolbarChanged(const ToolbarState&) {
    showStates();
}

void ToolBar1::showStates() {
    const ToolbarState& t = f_.editor().toolbar;
    // Checking one button releases the previous one through the exclusive group. setChecked emits
    // no clicked signal, so this does not call editing_ again.
    button(buttonOfTool(f_.editor().toolMode()))->setChecked(true);
    for (int n : {4, 6, 7, 14}) button(n)->setEnabled(t.selectionToolsEnabled);
    // Rotation needs both flags: with a usable selection but rotateEnabled false, 4, 6, 7 and 14
    // are enabled and 5 is greyed.
    button(5)->setEnabled(t.selectionToolsEnabled && t.rotateEnabled);
    button(11)->setEnabled(t.zoomInEnabled);
    button(12)->setEnabled(t.zoomOutEnabled);
}

}  // namespace tav
