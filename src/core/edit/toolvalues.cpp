/*
 * Recomputes the drag state's derived values from the current selection, pointer and view. An
 * oversize photo under a rotate drag is dealt with first, since that changes the tool the later
 * branches test. Factors and turn are then reset, and only the active tool's branch fills them
 * again.
 */
#include "edit/toolvalues.h"

#include <numbers>

#include "document/form2.h"
#include "edit/rotatetool.h"
#include "edit/scaletool.h"

namespace tav {

namespace {

bool turnsAnOversizePhoto(const TForm2& f) {
    if (f.editor().toolMode() != kToolRotate || !f.editor().drag.buttonDown) return false;
    for (int i = 1; i <= f.list().High(); ++i) {
        const TItemStatus& it = f.list().items[i];
        if (it.selected && !isRotatable(it)) return true;
    }
    return false;
}

}  // namespace

void PrepareToolValues(TForm2& f) {
    TForm2::Notices n(f);
    if (turnsAnOversizePhoto(f)) {
        f.feedback().information(rotateRefusalText());
        f.backToSelectTool();
    }

    DragState& d = f.editor().drag;
    const double z = f.view().amp();
    const int ox = f.view().cPosX(), oy = f.view().cPosY();
    d.scaleFactorX = 1.0;
    d.scaleFactorY = 1.0;
    d.rotateDelta = 0;
    d.rotateDeltaRad = 0;
    const UnitRect box = f.SelectMaxRect();
    d.selBox = SelBox{double(box.left), double(box.top), double(box.right), double(box.bottom)};
    // The resets above come before this return, so an empty selection leaves neutral factors and
    // no turn from an earlier drag.
    if (!f.list().anySelected) return;

    f.editor().toolshow();
    if (f.editor().toolMode() == kToolScale) {
        if (d.buttonDown) computeScaleFactors(d, z);
        // One-shot request: the flag is cleared once the anchor is set, so later passes keep that
        // anchor.
        if (d.rearmScaleAnchor) {
            d.scaleAnchorX = Round(d.selBox.left * z) + ox;
            d.scaleAnchorY = Round(d.selBox.top * z) + oy;
            d.rearmScaleAnchor = false;
        }
    }
    if (f.editor().toolMode() == kToolRotate) {
        const QPoint pivot = rotatePivot(d.selBox, z, ox, oy);
        d.rotatePivotX = pivot.x();
        d.rotatePivotY = pivot.y();
        if (d.buttonDown) {
            // The pivot is in paint-box pixels while press and cursor count from the page origin,
            // so ox and oy are taken off again.
            d.rotateDelta = liveRotateDelta(pivot.x() - ox, pivot.y() - oy, d.pressX, d.pressY,
                                            d.cursorX, d.cursorY);
            d.rotateDeltaRad = d.rotateDelta == 0 ? 0 : d.rotateDelta * std::numbers::pi / 180;
        }
    }
}

}  // namespace tav
