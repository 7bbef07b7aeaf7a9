#pragma once
// The property toolbar's rules without its widgets: a plain record of the control values
// (position and size in whole millimetres, angle in degrees, font, size and line spacing in
// whole points, writing direction, alignment and colour), the two directions of exchange with
// the selected items (ShowSelectionProperties, ApplyProperties), the key filters of the edit
// boxes and the colour box entries.
//
// Items hold tenths of a millimetre; the toolbar shows millimetres as Round(units / 10) and
// points as Round(units / 10 / 0.35277777777), both rounding halves to even, so committing
// any control snaps the shown values of a single selected item to whole millimetres and points.
//
// The commands work on an item list (slot 0 scratch, slots 1..High in drawing order) and a
// small page context, and say whether anything changed so that the caller can skip the undo
// step and the repaint when nothing did.

#include <QChar>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/itemstatus.h"

namespace tav {

class UserFeedback;

// Longest text of the position, size, font size and spacing boxes, and of the angle box.
constexpr int kPropertyEditMaxLength = 11;
constexpr int kAngleEditMaxLength = 3;

// Start texts: every edit box shows "0", the size box "10" and the spacing box "57".
inline constexpr char16_t kEditStartText[] = u"0";
inline constexpr char16_t kFontSizeStartText[] = u"10";
inline constexpr char16_t kRowIntervalStartText[] = u"57";

// The entries of the size and spacing boxes, in points.
const QStringList& toolbarPointEntries();

// A text read as an integer the way the edit boxes are read: an optional sign and decimal
// digits within the int range; anything else (empty, "-" alone, spaces, too many digits) is
// no integer.
std::optional<int> parseIntegerText(const QString& text);

// The failure box of a commit that met a text it could not read as a number.
QString propertyFailureText();

// Where a point of the current page lies: the book type (display name), the page index and
// the active half of a spread (0 none, 1 left-hand page, 2 right-hand page).
struct PageContext {
    QString bookTypeName;
    int currentPage = 0;
    int pageSide = 0;

    // Units from the page origin to units from the top-left corner of the current page: the
    // cover counts from its own corner, a right-hand page from the fold, a left-hand page from
    // the left edge of its shown area. toOrg is the exact inverse. Values outside the int
    // range give std::nullopt.
    std::optional<QPoint> toPage(long long x, long long y) const;
    std::optional<QPoint> toOrg(long long x, long long y) const;
};

enum class WritingDirection { None, Horizontal, Vertical };  // tlbTextYoko / tlbTextTate
enum class AlignmentButton { None, Head, Centre, Tail };     // tlbTextLeft / Center / Right

// The `align` code of an alignment button for an item of the given direction: horizontal
// head 0, centre 4, tail 1; vertical head 2, centre 4, tail 3. None gives -1.
int alignCode(AlignmentButton button, bool vertical);
// The button an item's `align` code presses for its direction; codes of the other direction
// (and unknown ones) press none.
AlignmentButton alignButtonFor(int align, bool vertical);

// One entry of the colour box: a COLORREF and its readable name.
struct ColorEntry {
    std::uint32_t color;
    const char16_t* name;
};
// Entries after the custom-colour entry: the 16 standard colours, then the 4 extended ones.
const std::array<ColorEntry, 20>& colorBoxEntries();
// Caption of the custom-colour entry at the head of the box.
QString customColorName();

// The colour box: entry 0 is the custom colour, entries 1..20 colorBoxEntries(); index -1
// shows no entry.
struct ColorBoxState {
    int index = -1;
    std::uint32_t customColor = 0;

    std::optional<std::uint32_t> selected() const;
    // Selects the entry of the colour, or puts it into the custom entry when no other holds it.
    void select(std::uint32_t color);
    void clear() { index = -1; }
    int count() const { return 1 + static_cast<int>(colorBoxEntries().size()); }
    QString nameAt(int i) const;
    std::uint32_t colorAt(int i) const;
};

// An editable drop-down of the toolbar: its text and the list entry it shows (-1 none).
struct ComboState {
    QString text;
    int index = -1;
};

// Every control of the property toolbar.
struct PropertyControls {
    QString placeX = QString::fromUtf16(kEditStartText);  // edtPlaceX, mm
    QString placeY = QString::fromUtf16(kEditStartText);  // edtPlaceY, mm
    QString width = QString::fromUtf16(kEditStartText);   // edtWidth, mm
    QString height = QString::fromUtf16(kEditStartText);  // edtHeight, mm
    QString angle = QString::fromUtf16(kEditStartText);   // edtAngle, degrees
    bool placeEnabled = true;                             // edtPlaceX, edtPlaceY
    bool sizeEnabled = true;                              // edtWidth, edtHeight
    bool angleEnabled = true;
    bool colorEnabled = true;

    QStringList fontEntries;  // cmbFont's list (FillFontList)
    int fontIndex = -1;       // cmbFont's shown entry
    ComboState fontSize{QString::fromUtf16(kFontSizeStartText), -1};        // cmbFontSize, pt
    ComboState rowInterval{QString::fromUtf16(kRowIntervalStartText), -1};  // cmbRowInterval
    bool textControlsEnabled = false;  // cmbFont, cmbFontSize, cmbRowInterval
    bool textButtonsEnabled = false;   // the five direction and alignment buttons
    WritingDirection direction = WritingDirection::None;
    AlignmentButton alignment = AlignmentButton::None;
    ColorBoxState colorBox;

    // False while the Enter key of a size box is handled, so the close-up handlers stay idle.
    bool closeUpEnabled = true;
};

// Selection -> controls. Nothing happens when no item of slots 1.. is selected. One selected
// item shows its box corner on the current page and its size in whole millimetres, its angle,
// colour, and for text its face, size and spacing in points, direction and alignment; several
// show empty boxes and no colour. Font controls are enabled only when every selected item is
// a text item; with any text item selected the width and height boxes are disabled and empty.
void ShowSelectionProperties(const std::vector<TItemStatus>& items, const PageContext& page,
                             PropertyControls& c);

// The selection became empty (toolmask): the five direction and alignment buttons are released
// and disabled; every other control keeps its contents.
void maskTextButtons(PropertyControls& c);

struct ApplyResult {
    bool changed = false;  // some item differs from before
    bool failed = false;   // a text could not be read; the failure box was shown
};

// Controls -> every selected item, from slot 1 upwards: the corner from X and Y (mm x 10,
// placed with the item's current size), then width and height (mm x 10), angle, colour (also
// into shapeColor), and for text items size, direction, face, alignment and spacing; an empty
// box leaves its field alone. A photo wider or higher than 200 mm given an angle other than
// 0 gets angle 0, the box "0" and the refusal message. A text that is no integer, or a value
// outside the int range, stops the loop: the remaining items are skipped, items already
// written keep their new values, and the failure box is shown.
ApplyResult ApplyProperties(std::vector<TItemStatus>& items, const PageContext& page,
                            PropertyControls& c, std::uint32_t& shapeColor, UserFeedback& fb);

// Enter in cmbFontSize or cmbRowInterval: closeUpEnabled off, the box shows the entry equal
// to its text (or none), ApplyProperties, ShowSelectionProperties, closeUpEnabled on.
ApplyResult pointBoxEnter(ComboState PropertyControls::*box, std::vector<TItemStatus>& items,
                          const PageContext& page, PropertyControls& c, std::uint32_t& shapeColor,
                          UserFeedback& fb);
// Close-up of cmbFontSize or cmbRowInterval: ApplyProperties and ShowSelectionProperties
// while closeUpEnabled; nothing otherwise.
ApplyResult pointBoxCloseUp(std::vector<TItemStatus>& items, const PageContext& page,
                            PropertyControls& c, std::uint32_t& shapeColor, UserFeedback& fb);

// Key filters of the edit boxes. A key is the character a key press delivers: '\b' for
// Backspace, '\r' for Enter. The box is given by its text and selection.
struct EditBoxText {
    QString text;
    int selStart = 0;
    int selLength = 0;
};
enum class KeyVerdict {
    Drop,     // the key never reaches the box
    Deliver,  // the selected text was deleted; the key goes on to the box
    Done      // Backspace that deleted a selection: nothing more to do
};
// InputEdit: Backspace, Enter and 0-9 are accepted and first delete the selected text; every
// other key is dropped. Backspace with a selection deletes the selection only.
KeyVerdict InputEdit(EditBoxText& box, QChar key);
// InputEdit2: as InputEdit, and "-" too, but only when the box is empty after the selection
// was deleted.
KeyVerdict InputEdit2(EditBoxText& box, QChar key);

}  // namespace tav
