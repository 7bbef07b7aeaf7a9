#pragma once
// The text dialog's rules without its widgets: the exchange fields with the main window, the
// size list with "その他", the activation that loads the controls, the font list in its two
// modes, the validation CheckMojiInput with its messages in their order, OK and cancel, and
// the write-back into the text item (an empty text deletes the item).
//
// Sizes are shown in points and held in units (0.1 mm): v = Round(p x 0.35277777777 x 10),
// p = Round(v / 10 / 0.35277777777), halves to even. Lines are separated by CR LF.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "document/itemstatus.h"

namespace tav {

class UserFeedback;

// The exchange fields, set by the caller before opening and read back after OK.
struct MojiExchange {
    QString mojiText;
    int mojiFontSize = 0;     // units
    int mojiLineSpacing = 0;  // units
    QString mojiFontName;     // face, without "@"
    bool mojiVertical = false;
    bool mojiDirectionToggled = false;  // the vertical box was clicked an odd number of times
};

// ComboBox2's entries: the sizes 8 .. 72 and "その他" (index kMojiOtherIndex).
const QStringList& mojiSizeEntries();
constexpr int kMojiOtherIndex = 16;
QString mojiOtherText();

// SpinEdit1: the line spacing in points, 0 to 999, at most 3 characters.
constexpr int kSpacingMin = 0;
constexpr int kSpacingMax = 999;
constexpr int kSpacingMaxLength = 3;

// Shown when the user switches the font list to all fonts.
QString allFontsWarningText();

// The faces of the font list: all faces (true) or the vertical-capable ones (false).
using MojiFontSource = std::function<QStringList(bool allFonts)>;

// The dialog Tmoji: its control values and handlers. Created once and reused; the font list
// mode and its last contents survive between openings, the rest is reloaded on activation.
class MojiDialog {
  public:
    explicit MojiDialog(MojiFontSource fonts);

    // Controls.
    QString memoText;         // Memo, lines separated by CR LF
    QString sizeText;         // ComboBox2's text, points or "その他"
    int sizeIndex = -1;       // ComboBox2's entry
    QString spacingText;      // SpinEdit1, points
    QStringList fontEntries;  // ComboBox1
    int fontIndex = -1;
    QString label1;         // Label1: mirrors the chosen face
    bool vertical = false;  // CheckBox1 (縦書き)
    bool allFonts = false;  // CheckBox2 (すべてのフォントを表示), kept between openings
    // mojiFontSize while the dialog is open (the size changes set it).
    int fontSizeUnits = 0;
    bool directionToggled = false;

    // FormActivate: loads the controls from the exchange fields. The size selects its entry
    // or "その他"; the face is looked for in the all-fonts list, and the list mode follows
    // whether it was found. A face the desktop lacks stays selectable under its stored name,
    // so that OK keeps it.
    void FormActivate(const MojiExchange& x, UserFeedback& fb);
    // CheckBox2 set to `checked` (by the user, or by the activation); refills the list when the
    // state changes and keeps the face shown in Label1 selected.
    void setAllFonts(bool checked, bool byUser, UserFeedback& fb);
    // CheckBox1 clicked (its new state in `vertical`): flips directionToggled and mirrors the
    // chosen face into Label1.
    void CheckBox1Click();
    // An entry chosen in ComboBox1 (or the background clicked): Label1 mirrors the choice.
    void chooseFont(int index);
    // ComboBox2Change, on every edit or choice of the size: when the inputs pass, the spacing
    // becomes Round(1.5 x size points) and the working size the chosen points.
    void ComboBox2Change(UserFeedback& fb);
    // The checks in their order; the first failure is shown with showmess and gives false.
    bool CheckMojiInput(UserFeedback& fb) const;
    // OK (Label3Click): true when the inputs pass and the text and face can be stored in
    // CP932; then the exchange fields hold the new values. Otherwise the message is shown,
    // nothing is written and the dialog stays open.
    bool Label3Click(MojiExchange& x, UserFeedback& fb);
    // Cancel (Label_0Click): only mojiDirectionToggled is written.
    void Label_0Click(MojiExchange& x) const;

    QString selectedFont() const;

  private:
    void selectOrKeep(const QString& face);
    MojiFontSource fonts_;
};

// The exchange fields for text item `item` before the dialog opens: its text, direction and
// face from fontName, its character size (the across-line extent less the further lines'
// spacing) and its spacing; mojiDirectionToggled false.
MojiExchange mojiFromItem(const TItemStatus& item);

enum class MojiWriteBack { Written, Deleted, Ignored };

// Writes the result of OK into items[index]: with a text, the text, spacing, size and face
// ("@" in front when vertical), width and height swapped when the direction was toggled an
// odd number of times, and the across-line extent recomputed; with an empty text the item is
// removed from the list. Ignored when index names no text item.
MojiWriteBack writeBackMoji(std::vector<TItemStatus>& items, std::size_t index,
                            const MojiExchange& x);

// A plain-text editor's text (lines separated by LF or paragraph separators) with its lines
// separated by CR LF, as items hold them; CR LF pairs stay as they are.
QString toCrLfText(const QString& text);

}  // namespace tav
