#pragma once
// The property toolbar of the design screen: the position and size boxes (Panel2) and the
// text, angle and colour controls (ToolBar2). The controls are loaded from the selection by
// ShowSelectionProperties whenever the model tells of an edit or a selection change on the
// current page (when the selection is gone, only the text buttons are released), and every
// commit writes them back into the selected items through ApplyProperties as one edit step of
// the model (one undo snapshot, one change notice).
//
// Keys typed into the edit boxes pass the key filters InputEdit / InputEdit2. In the main
// window the canvas's key map sees every key of the window before any control; a bar used on
// its own can be given the form's key handler as formKeyPreview, which then sees every key of
// the boxes before their filters.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "document/observer.h"
#include "edit/properties.h"

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace tav {

class TForm2;

class PropertyToolbar : public QWidget, public DocumentObserver {
    Q_OBJECT
  public:
    explicit PropertyToolbar(TForm2& form, QWidget* parent = nullptr);
    ~PropertyToolbar() override;

    // The two groups: Panel2 on the first row, ToolBar2 on the second.
    QWidget* panel2() const { return panel2_; }
    QToolBar* toolBar2() const { return toolBar2_; }
    // Puts `w` in front of Panel2 on the first row (the tool area puts ToolBar1 there).
    void insertLeading(QWidget* w);
    // Puts `w` after ToolBar2 at the end of the second row.
    void appendTrailing(QWidget* w);

    // Called with every key press of a property box before the box's filter; returning true
    // means the form handled the key and the box never sees it.
    std::function<bool(QKeyEvent*)> formKeyPreview;

    // Selection -> controls.
    void showSelectionProperties();
    // Controls -> selected items, as one edit step. Returns what the rule returned.
    ApplyResult applyProperties();
    // cmbFont's face list, rebuilt; no entry shown until the next showSelectionProperties.
    void fillFontList();

    const PropertyControls& controls() const { return c_; }
    // The scale tool's commit: the size box shows no entry and no text.
    void clearFontSizeBox();

    // DocumentObserver
    void notifyPageChanged(int page, int flags) override;
    void notifyCurrentPageChanged(int previous, int current) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    PageContext pageContext() const;
    bool anySelected() const;
    // A change notice: the selection's values, or the text buttons masked when none is left.
    void followSelection();
    void readControls();   // widgets -> c_
    void writeControls();  // c_ -> widgets
    bool filterKey(QObject* box, QKeyEvent* key);
    void pointBoxEnter(ComboState PropertyControls::*box);
    void pointBoxCloseUp();
    void directionClicked(bool vertical);
    void alignmentClicked(AlignmentButton button);
    void colorActivated(int index);
    template <class Rule>
    ApplyResult commit(Rule&& rule);

    TForm2& f_;
    PropertyControls c_;
    bool loading_ = false;  // controls being written: their change signals are not commits
    bool busy_ = false;     // a commit is running (a message box may move the focus)
    QPointer<QWidget> activationSource_;  // the hosting window, whose activation refills cmbFont

    QHBoxLayout* firstRow_;
    QHBoxLayout* secondRow_;
    QWidget* panel2_;
    QToolBar* toolBar2_;
    QLineEdit* edtPlaceX_;
    QLineEdit* edtPlaceY_;
    QLineEdit* edtWidth_;
    QLineEdit* edtHeight_;
    QLineEdit* edtAngle_;
    QComboBox* cmbFont_;
    QComboBox* cmbFontSize_;
    QComboBox* cmbRowInterval_;
    QToolButton* tlbTextYoko_;
    QToolButton* tlbTextTate_;
    QToolButton* tlbTextLeft_;
    QToolButton* tlbTextCenter_;
    QToolButton* tlbTextRight_;
    QComboBox* colorBox1_;
};

}  // namespace tav
