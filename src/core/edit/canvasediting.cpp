/*
 * Turns mouse, keyboard and tool button input into edits of the current page. A mouse gesture runs
 * press, move, release and shares the DragState held by the model's editor: press records the
 * start point and the selection, move follows the pointer, and release commits whatever the active
 * tool does. Keys and tool buttons lead to the same model calls, and the tools that finish on
 * release drop back to the select tool through toolButton(0). Item slots are scanned from 1, so
 * index 0 can stand for "no hit".
 */
#include "edit/canvasediting.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "document/form2.h"
#include "edit/rotatetool.h"
#include "edit/scaletool.h"
#include "edit/toolvalues.h"
#include "imaging/applyscale.h"
#include "render/textlayout.h"

namespace tav {

QString tooManyItemsText() {
    return QStringLiteral("最大数を超えました");
}

// The 8 is written out in the text, so it has to change together with kMaxPhotosPerSide.
QString photoLimitNote() {
    return QStringLiteral("写真は1ページに8枚までレイアウトできます");
}

bool PointInItem(int x, int y, const TItemStatus& item, double amp) {
    const auto c = BoxCorners(item.width, item.height, item.centerX, item.centerY,
                              item.angle * std::numbers::pi / 180, amp, 0, 0);
    // Top-left, bottom-left, bottom-right, top-right, back to top-left.
    const QPoint poly[5] = {c[0], c[2], c[3], c[1], c[0]};
    // Each edge that spans x adds or takes one, by the side of the edge the point lies on; equal
    // signs mean inside, opposite signs cancel. Example: an unturned box from (0,0) to (100,100)
    // at amp 1. For (50,50) the bottom and top edges both give -1, the sum is -2, inside. For
    // (50,150) they give +1 and -1, the sum is 0, outside.
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        // Wide integers, because the products of coordinate differences below could overflow an
        // int.
        const long long x1 = poly[k].x(), y1 = poly[k].y();
        const long long x2 = poly[k + 1].x(), y2 = poly[k + 1].y();
        // Half-open test: an x equal to a corner's counts as lying right of that corner. Two edges
        // meeting there are thus never both missed or counted twice for one passage, and vertical
        // edges never count.
        const bool crosses = (x - x1 < 0 && 0 <= x - x2) || (x - x1 >= 0 && 0 > x - x2);
        if (!crosses) continue;
        if ((x - x1) * (y2 - y1) < (y - y1) * (x2 - x1))
            ++sum;
        else
            --sum;
    }
    return sum != 0;
}

// An index outside 1..High or an item that is not text is ignored without an undo step. Removing
// an item shifts the later ones down by one slot, so indexes kept by a caller are stale after an
// empty text.
void setItemText(TForm2& f, int index, const QString& text) {
    if (index < 1 || index > f.list().High() || f.list().items[index].kind != kText) return;
    f.edit(kUndoItems, DocumentObserver::kPageItems | DocumentObserver::kPageSelection, [&] {
        auto& items = f.list().items;
        if (text.isEmpty())
            items.erase(items.begin() + index);
        else
            items[index].text = text;
        // The erased item may have been the only selected one, so anySelected is worked out again
        // from the list.
        f.setItemSelect();
    });
}

namespace {

// The hourglass cursor for the length of an operation, restored also when it throws.
class Hourglass {
  public:
    explicit Hourglass(UserFeedback& fb) : fb_(fb) { fb_.hourglass(true); }
    ~Hourglass() { fb_.hourglass(false); }
    // A copy would switch the cursor back a second time, while the operation still runs.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

  private:
    UserFeedback& fb_;
};

}  // namespace

// Both are kept as references and must outlive this object.
CanvasEditing::CanvasEditing(TForm2& f, EditingHost& host) : f_(f), host_(host) {}

void CanvasEditing::refreshScreen() {
    TForm2::Notices n(f_);
    n.page(DocumentObserver::kPageLook);
}

// Pasting asks with photos false and is held to the item limit alone; dropping a photo must pass
// both limits.
bool CanvasEditing::sideFull(bool photos) const {
    return f_.CountPageITEM(kMaxItemsPerSide) || (photos && f_.CountPageImg(kMaxPhotosPerSide));
}

void CanvasEditing::refuseFull() {
    f_.feedback().showmess(tooManyItemsText());
}

// With nothing selected the button is left as it is; toolshow masks the buttons in that case.
void CanvasEditing::updateRotateButton() {
    if (!f_.list().anySelected) return;
    int count = 0;
    for (int i = 1; i <= f_.list().High(); ++i)
        if (f_.list().items[i].selected) ++count;
    TForm2::Notices n(f_);
    f_.editor().toolbar.rotateEnabled = count == 1;
}

void CanvasEditing::toolshow() {
    TForm2::Notices n(f_);
    // The selection-dependent buttons follow the selection: a tool that ends with nothing
    // selected leaves them masked.
    if (f_.list().anySelected) {
        f_.editor().toolshow();
        // Must follow the editor's toolshow, so that the count of selected items has the last word
        // on the rotate button.
        updateRotateButton();
    } else {
        f_.editor().toolmask();
    }
}

void CanvasEditing::press(int x, int y, Qt::KeyboardModifiers mods, bool doubleClick) {
    TForm2::Notices n(f_);
    n.page(DocumentObserver::kPageLook | DocumentObserver::kPageSelection);
    DragState& d = f_.editor().drag;
    const double amp = f_.view().amp();
    d.rubberBand = false;
    d.pressX = x - f_.view().cPosX();
    d.pressY = y - f_.view().cPosY();
    d.cursorX = d.pressX;
    d.cursorY = d.pressY;
    d.buttonDown = true;
    d.textDialogShown = false;
    const ToolMode tool = f_.editor().toolMode();
    // The other tools need only the start point recorded above; their work is done in move and
    // release.
    if (tool != kToolSelect && tool != kToolText) return;

    auto& items = f_.list().items;
    int hit = 0;
    // The loop does not stop at the first hit: slots are in drawing order, so the last hit is the
    // item drawn on top.
    for (int i = 1; i <= f_.list().High(); ++i) {
        TItemStatus& it = items[i];
        if (it.selected) f_.list().anySelected = true;
        // The scaled centre at the time of the press. Release computes the new centre from it, so
        // it is set for unselected items too, before it is known which will move.
        it.screenX = Round(amp * it.centerX);
        it.screenY = Round(amp * it.centerY);
        if (!PointInItem(d.pressX, d.pressY, it, amp)) continue;
        // Called before the selection changes, so a property field commits its value to the items
        // it was showing.
        host_.focusPhotoStrip();
        if (it.kind == kText && (doubleClick || tool == kToolText)) {
            f_.notSelect();
            items[i].selected = true;
            f_.list().anySelected = true;
            d.textDialogShown = true;
            host_.openTextDialog(i);
            return;
        }
        hit = i;
    }

    if (hit == 0) {
        f_.notSelect();
        d.rubberBand = true;
        host_.setPopupMenuEnabled(false);
        return;
    }
    // Taken before Shift clears the selection, since it decides below whether the item is held in
    // place.
    const bool wasSelected = items[hit].selected;
    toolshow();
    host_.setPopupMenuEnabled(true);
    // Shift drops the rest of the selection, leaving the hit item alone; a plain click adds the
    // hit item to what is selected.
    if (mods & Qt::ShiftModifier) f_.notSelect();
    if (mods & Qt::ControlModifier) {
        items[hit].selected = false;
        f_.setItemSelect();
        // The selection became empty: as after a click on an empty place.
        if (!f_.list().anySelected) {
            d.rubberBand = true;
            f_.editor().toolmask();
            host_.setPopupMenuEnabled(false);
        }
    } else {
        // An item selected by this very press stays put until release sees the pointer pass the
        // threshold. One that was selected before follows any movement.
        d.holdPosition = !wasSelected;
        items[hit].selected = true;
        f_.list().anySelected = true;
        toolshow();
    }
}

void CanvasEditing::move(int x, int y) {
    TForm2::Notices n(f_);
    DragState& d = f_.editor().drag;
    d.cursorX = x - f_.view().cPosX();
    d.cursorY = y - f_.view().cPosY();
    const ToolMode tool = f_.editor().toolMode();
    if (tool == kToolScroll && d.buttonDown) {
        const double amp = f_.view().amp();
        // Dividing by amp turns screen pixels into page units: 30 pixels at amp 0.5 are 60 units.
        f_.view().scrollX += Round((d.cursorX - d.pressX) / amp);
        f_.view().scrollY += Round((d.cursorY - d.pressY) / amp);
    }
    if (!d.buttonDown) {
        // Handles are looked for only with no button down, and in the scale tool only when
        // hovering had switched it on. NotTested leaves the cursor shape alone.
        if (tool != kToolSelect && !(tool == kToolScale && d.scaleByHover)) return;
        switch (ScaleToolHover(f_, d.cursorX, d.cursorY)) {
            case ScaleHover::OnHandle:
                host_.setCanvasCursor(CanvasCursor::ResizeDiagonal);
                break;
            case ScaleHover::OffHandle:
                host_.setCanvasCursor(CanvasCursor::Default);
                break;
            case ScaleHover::NotTested:
                break;
        }
    }
    n.page(DocumentObserver::kPageLook);
}

void CanvasEditing::release(int x, int y) {
    TForm2::Notices n(f_);
    n.page(DocumentObserver::kPageLook | DocumentObserver::kPageSelection);
    DragState& d = f_.editor().drag;
    // The live values of the last move, as the screen showed them (this may also refuse to
    // turn a photo too big for the rotate tool and return to the select tool).
    PrepareToolValues(f_);
    d.buttonDown = false;

    BookState& book = f_.book();
    if (book.isDouble()) {
        // Both values are paint-box pixels here, so the page origin is not taken off. The first
        // page forces the right side and the last double page the left; the latter is tested last
        // and wins.
        int side = x > f_.view().cPosX() ? kSideRight : kSideLeft;
        if (book.currentPage == 1) side = kSideRight;
        if (book.isDblPMax()) side = kSideLeft;
        book.pageSide = side;
    }

    // Read only now, because PrepareToolValues may have changed the tool.
    const ToolMode tool = f_.editor().toolMode();
    const double amp = f_.view().amp();
    const int rx = x - f_.view().cPosX(), ry = y - f_.view().cPosY();
    // Measured to the cursor stored in DragState: 2 pixels still hold the item, 3 let it go.
    if (tool == kToolSelect && (std::abs(d.cursorX - d.pressX) > kMoveThreshold ||
                                std::abs(d.cursorY - d.pressY) > kMoveThreshold))
        d.holdPosition = false;

    auto& items = f_.list().items;
    if (!d.holdPosition && tool != kToolScale && f_.list().anySelected) {
        f_.edit(kUndoItems, DocumentObserver::kPageItems, [&] {
            for (int i = 1; i <= f_.list().High(); ++i) {
                TItemStatus& it = items[i];
                if (!it.selected) continue;
                // Keeps the pointer's distance to the centre from the press. Example at amp 0.5:
                // centre 200 gives screenX 100; pressed at 110 and released at 140, the result is
                // (140 - 10) / 0.5 = 260, a move of 60 units for 30 pixels.
                it.centerX = Round((rx - (d.pressX - it.screenX)) / amp);
                it.centerY = Round((ry - (d.pressY - it.screenY)) / amp);
            }
        });
    }

    if ((tool == kToolSelect || tool == kToolText) && d.rubberBand) {
        // Sorted, so the band can be drawn in any direction.
        const double left = std::min(d.pressX, rx), right = std::max(d.pressX, rx);
        const double top = std::min(d.pressY, ry), bottom = std::max(d.pressY, ry);
        for (int i = 1; i <= f_.list().High(); ++i) {
            TItemStatus& it = items[i];
            // An item is caught only when its whole box lies in the band. The unturned width and
            // height are compared; the angle plays no part.
            const double l = amp * (it.centerX - it.width / 2.0);
            const double r = amp * (it.centerX + it.width / 2.0);
            const double t = amp * (it.centerY - it.height / 2.0);
            const double b = amp * (it.centerY + it.height / 2.0);
            if (l >= left && r <= right && t >= top && b <= bottom) it.selected = true;
        }
        // Only what the band caught counts as a selection.
        f_.setItemSelect();
    }

    switch (tool) {
        case kToolText:
            if (f_.CountPageITEM(kMaxItemsPerSide)) {
                refuseFull();
                toolButton(0);
                break;
            }
            // When the press opened the dialog on an existing text, no new one is added.
            if (!d.textDialogShown) f_.addText(rx, ry, QStringLiteral("新しい文字"));
            backToSelectTool();
            toolshow();
            break;
        case kToolRectangle:
        case kToolCircle:
            if (f_.CountPageITEM(kMaxItemsPerSide)) {
                refuseFull();
                toolButton(0);
                break;
            }
            f_.addRect(d.pressX, d.pressY, rx, ry, tool == kToolRectangle);
            // Going back to the select tool clears the selection, so toolshow has to come after it
            // to set the buttons by the final state.
            backToSelectTool();
            toolshow();
            break;
        case kToolScale:
            host_.clearFontSizeBox();
            ApplyScale(f_, d.scaleFactorX, d.scaleFactorY);
            backToSelectTool();
            toolshow();
            break;
        case kToolRotate:
            CommitRotation(f_);
            // A turn is a change of the document, even without an undo snapshot.
            f_.document().modified = true;
            backToSelectTool();
            toolshow();
            break;
        default:
            break;
    }

    // Back to holding, so a following press that does not set the flag, such as Ctrl-click or a
    // miss, cannot move items on release.
    d.holdPosition = true;
    d.rubberBand = false;
    host_.showSelectionProperties();
}

void CanvasEditing::doubleClick(int x, int y, Qt::KeyboardModifiers mods) {
    // Tested before press, which changes the selection itself.
    if (!f_.list().anySelected) host_.toggleGuides();
    press(x, y, mods, true);
}

// The scroll tool stays on until another tool is chosen. Buttons 6, 7, 8 and 14 set the select
// tool first, so this check lets them leave scrolling.
void CanvasEditing::backToSelectTool() {
    if (f_.editor().toolMode() == kToolScroll) return;
    toolButton(0);
}

void CanvasEditing::moveSelection(int dx, int dy) {
    TForm2::Notices n(f_);
    // A zero offset makes no edit and so no undo step; keyDown relies on this, as it calls here
    // for every key.
    if ((dx != 0 || dy != 0) && f_.list().anySelected) {
        f_.edit(kUndoItems, DocumentObserver::kPageItems, [&] {
            for (int i = 1; i <= f_.list().High(); ++i) {
                TItemStatus& it = f_.list().items[i];
                if (!it.selected) continue;
                it.centerX += dx;
                it.centerY += dy;
            }
        });
    }
    // Also reached with a zero offset, so the active scale tool is selected again after any key
    // that leaves it on.
    if (f_.editor().toolMode() == kToolScale) f_.selectScaleTool();
}

// Buttons 0 and 9 drop the selection, while 1 to 5 keep it for the tool to work on. Numbers
// without a case do nothing.
void CanvasEditing::toolButton(int n) {
    TForm2::Notices scope(f_);
    scope.page(DocumentObserver::kPageLook);
    switch (n) {
        case 0:
            f_.notSelect();
            f_.setToolMode(kToolSelect);
            break;
        case 1:
            f_.setToolMode(kToolText);
            break;
        case 2:
            f_.setToolMode(kToolRectangle);
            break;
        case 3:
            f_.setToolMode(kToolCircle);
            break;
        case 4:
            f_.selectScaleTool();
            break;
        case 5:
            f_.setToolMode(kToolRotate);
            break;
        case 9:
            f_.notSelect();
            f_.setToolMode(kToolScroll);
            break;
        case 7:
        case 14:
            if (n == 7)
                f_.LFItem();
            else
                f_.LBItem();
            f_.setToolMode(kToolSelect);
            backToSelectTool();
            break;
        case 6: {
            Hourglass h(f_.feedback());
            // Deleting comes before notSelect, which would leave it nothing to delete.
            f_.deleteItem();
            f_.setToolMode(kToolSelect);
            f_.notSelect();
            backToSelectTool();
            break;
        }
        case 8: {
            Hourglass h(f_.feedback());
            // Unlike Ctrl+Z, the button also ends the current tool and clears the selection.
            f_.undo(f_.editor().undoKind);
            f_.setToolMode(kToolSelect);
            f_.notSelect();
            backToSelectTool();
            break;
        }
        case 11:
            f_.ToolButton11Click();
            break;
        case 12:
            f_.ToolButton12Click();
            break;
        default:
            break;
    }
}

bool CanvasEditing::keyDown(int key, Qt::KeyboardModifiers mods) {
    TForm2::Notices n(f_);
    n.page(DocumentObserver::kPageLook);
    bool taken = false;
    if (mods & Qt::ControlModifier) {
        // Every key with Ctrl counts as taken, mapped or not. The second switch still runs, so
        // Ctrl with an arrow key moves the selection as well.
        taken = true;
        switch (key) {
            case Qt::Key_A:
                f_.allSelect();
                host_.showSelectionProperties();
                break;
            case Qt::Key_D:
                f_.notSelect();
                break;
            case Qt::Key_F:
                f_.LFItem();
                break;
            case Qt::Key_B:
                f_.LBItem();
                break;
            case Qt::Key_Z:
                f_.undo(f_.editor().undoKind);
                break;
            case Qt::Key_V:
                if (sideFull(false))
                    refuseFull();
                else
                    f_.copyItems();
                break;
            case Qt::Key_C:
                f_.setCopyItems();
                break;
            default:
                break;
        }
        f_.editor().drag.ctrlReleased = false;
    }
    int dx = 0, dy = 0;
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // In a number field the key edits the field.
            if (host_.propertyFieldHasFocus()) break;
            f_.deleteItem();
            taken = true;
            break;
        case Qt::Key_Escape:
            f_.notSelect();
            taken = true;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // y grows downwards, so Up gives dy = -10 and Down +10.
            dx = key == Qt::Key_Left ? -kArrowStep : key == Qt::Key_Right ? kArrowStep : 0;
            dy = key == Qt::Key_Up ? -kArrowStep : key == Qt::Key_Down ? kArrowStep : 0;
            // Has to happen before moveSelection, which would otherwise select the scale tool
            // again.
            if (f_.editor().toolMode() == kToolScale && f_.editor().drag.scaleByHover)
                f_.setToolMode(kToolSelect);
            taken = true;
            break;
        case Qt::Key_F1:
            backToSelectTool();
            taken = true;
            break;
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F4:
        case Qt::Key_F5: {
            // Indexed by the distance from F2, which needs the four Qt key codes to be
            // consecutive: F2 gives button 1, F5 gives 9, the scroll tool.
            static constexpr int kButtons[] = {1, 2, 3, 9};
            toolButton(kButtons[key - Qt::Key_F2]);
            taken = true;
            break;
        }
        default:
            break;
    }
    moveSelection(dx, dy);
    if (dx != 0 || dy != 0) host_.showSelectionProperties();
    return taken;
}

// Runs for the release of any key, not just Ctrl.
void CanvasEditing::keyUp() {
    f_.editor().drag.ctrlReleased = true;
}

// The strip row may be unset or past the end of the list, so both bounds are checked.
bool CanvasEditing::canDropPhoto() const {
    const int row = f_.photos().photoStripRow;
    return row >= 0 && row < f_.photos().gaCount();
}

void CanvasEditing::dropPhoto(int x, int y) {
    if (!canDropPhoto()) return;
    if (sideFull(true)) {
        refuseFull();
        return;
    }
    // A photo whose stored picture cannot be read is reported and changes nothing: no item,
    // no undo step, the document not marked modified.
    const int row = f_.photos().photoStripRow;
    TForm2::PhotoPictures pictures = f_.loadPhotoPictures(row);
    if (!pictures.readable()) {
        f_.feedback().errorBox(f_.photoUnreadableMessage(row));
        return;
    }
    TForm2::Notices n(f_);
    // The old selection and tool are dropped only once the photo is known to fit and be readable.
    // Unlike addText and addRect, addImg gets the position with the page origin still in it. The
    // pictures are moved out inside the edit, so its function may run only once.
    toolButton(0);
    f_.edit(kUndoAll,
            DocumentObserver::kPageItems | DocumentObserver::kPagePictures |
                DocumentObserver::kPageSelection,
            [&] { f_.addImg(x, y, std::move(pictures)); });
}

}  // namespace tav
