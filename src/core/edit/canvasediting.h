#pragma once
// Editing on the page canvas: the press / move / release cycle of the mouse for every tool,
// the hit test, the selection rules, moves with their 2-pixel threshold, the rubber band, the
// text and shape tools, the commits of the scale and rotate tools, the scroll drag, the double
// click, the keyboard map, the tool buttons and photos dropped from the photo strip.
//
// Mouse positions are paint-box pixels of the canvas (the page origin is not yet taken off).
// Every change of the page goes through the model's edit operations, which take the undo
// snapshot, mark the document modified and send the change notices; the canvas repaints on
// those notices. What needs widgets (the text dialog, the cursor, the keyboard focus, the
// property toolbar) is asked of an EditingHost.

#include <QString>
#include <Qt>

#include "document/itemstatus.h"

namespace tav {

class TForm2;

// Cursor shapes the canvas is asked to show.
enum class CanvasCursor { Default, ResizeDiagonal };

// What the editing code asks of the window around the canvas.
class EditingHost {
  public:
    virtual ~EditingHost() = default;
    // Opens the text dialog for text item `index` of the current page; the dialog writes its
    // result back through the model (setItemText for a plain input box).
    virtual void openTextDialog(int index) = 0;
    // The keyboard focus goes to the photo strip (a property field commits its value).
    virtual void focusPhotoStrip() {}
    virtual void setCanvasCursor(CanvasCursor) {}
    // The canvas offers the pop-up menu of the alignment commands while an item was hit.
    virtual void setPopupMenuEnabled(bool) {}
    // The property toolbar shows the selected items' values; its font size box shows none.
    virtual void showSelectionProperties() {}
    virtual void clearFontSizeBox() {}
    // One of the property fields that edit numbers has the keyboard focus: Delete and
    // Backspace then edit that field instead of deleting items.
    virtual bool propertyFieldHasFocus() const { return false; }
    // The guide lines are shown or hidden.
    virtual void toggleGuides() {}
};

// The message of a full page side.
QString tooManyItemsText();  // "最大数を超えました"
// The note beside the canvas.
QString photoLimitNote();  // "写真は1ページに8枚までレイアウトできます"
// Items and photos a page side holds at most.
constexpr int kMaxItemsPerSide = 20;
constexpr int kMaxPhotosPerSide = 8;
// Arrow keys move the selection by this many units (1 mm).
constexpr int kArrowStep = 10;
// A release moves a freshly selected item only after the pointer travelled more than this
// many pixels from the press in x or y.
constexpr int kMoveThreshold = 2;

// Hit test: whether (x, y), pixels relative to the page origin, lies inside the item's box
// turned by its angle at scale amp (a crossing count over the box's four edges).
bool PointInItem(int x, int y, const TItemStatus& item, double amp);

// Replaces the text of text item `index` (an empty text removes the item), as a plain input
// box for the text dialog writes it back: one undoable edit.
void setItemText(TForm2& f, int index, const QString& text);

class CanvasEditing {
  public:
    CanvasEditing(TForm2& f, EditingHost& host);

    // The mouse on the canvas (any button), x and y in paint-box pixels.
    void press(int x, int y, Qt::KeyboardModifiers mods, bool doubleClick = false);
    void move(int x, int y);
    void release(int x, int y);
    // A double-click: with nothing selected the guides flip; then its own press runs with the
    // double-click flag (a text item under the pointer opens the text dialog).
    void doubleClick(int x, int y, Qt::KeyboardModifiers mods);

    // The keyboard, seen before any control. Returns whether the key is taken: a key the map
    // uses never reaches the focused control as a key press.
    bool keyDown(int key, Qt::KeyboardModifiers mods);
    void keyUp();

    // Tool bar buttons by number: 0..9, 11, 12 and 14.
    void toolButton(int n);
    void backToSelectTool();
    void moveSelection(int dx, int dy);
    // While something is selected the rotate tool is offered only for exactly one item.
    void updateRotateButton();
    void toolshow();

    // A photo of the photo strip dragged over / dropped on the canvas.
    bool canDropPhoto() const;
    void dropPhoto(int x, int y);

  private:
    bool sideFull(bool photos) const;
    void refuseFull();
    void refreshScreen();

    TForm2& f_;
    EditingHost& host_;
};

}  // namespace tav
