#pragma once
// The text dialog Tmoji ("文字"): the text of a text item, its size and line spacing in
// points, its face and its writing direction. The rules live in MojiDialog (edit/mojiinput.h);
// this class shows them. It is made once and reused, so the font list mode survives between
// openings. The text box takes Japanese input through the desktop's input method.

#include <QDialog>

#include "edit/fontlist.h"
#include "edit/mojiinput.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tav {

class TForm2;
class UserFeedback;

class Tmoji : public QDialog {
    Q_OBJECT
  public:
    Tmoji(UserFeedback& feedback, QWidget* parent, MojiFontSource fonts = mojiFontList);

    // Loads the controls from `x` (FormActivate); exec() then runs the dialog, and after an
    // accepted run `x` holds the new values (after a rejected one only mojiDirectionToggled).
    void load(MojiExchange& x);

    QPlainTextEdit* memo() const { return memo_; }
    const MojiDialog& state() const { return d_; }

    // The OK and cancel buttons' actions.
    void okClicked();
    void cancelClicked();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void pull();  // widgets -> state
    void push();  // state -> widgets

    UserFeedback& fb_;
    MojiDialog d_;
    MojiExchange* x_ = nullptr;
    bool loading_ = false;

    QPlainTextEdit* memo_;
    QComboBox* comboBox2_;
    QSpinBox* spinEdit1_;
    QComboBox* comboBox1_;
    QLabel* label1_;
    QCheckBox* checkBox1_;
    QCheckBox* checkBox2_;
    QPushButton* label3_;
    QPushButton* label0_;
};

// Opens `dialog` on text item `item` of the current page and writes an accepted result back
// as one edit step (an empty text deletes the item). Returns whether the user pressed OK.
bool editText(TForm2& form, int item, Tmoji& dialog);

}  // namespace tav
