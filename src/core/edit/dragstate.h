#pragma once
// The editing state of the canvas that outlives one mouse event: where the button went down,
// where the pointer is, which kind of drag is under way, and the live values of the scale and
// rotate tools. The mouse handlers write the pointer fields; the selection overlay and the
// scale and rotate tools read them and write their live values, which the release commits.
// All pixel positions are screen pixels relative to the page origin unless noted.

namespace tav {

// The selection box in units (left, top, right, bottom), taken from SelectMaxRect at the start
// of every overlay pass and by the scale tool's hover test. Doubles, as the scale arithmetic is
// done in floating point.
struct SelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct DragState {
    // ---- pointer state (written by the press / move / release handlers) --------------------
    bool buttonDown = false;       // a mouse button is held on the canvas (a drag is under way)
    int pressX = 0, pressY = 0;    // where it went down
    int cursorX = 0, cursorY = 0;  // where the last move was
    bool rubberBand = false;       // the press of the select tool hit no item
    bool holdPosition = true;      // the release keeps the selection in place unless it travelled
    bool ctrlReleased = true;      // false from a key pressed with Ctrl until the next key release
    bool textDialogShown = false;  // this press opened the text dialog
    bool scaleByHover = false;     // the scale tool was entered by hovering the selection corner

    // ---- scale tool ------------------------------------------------------------------------
    double scaleFactorX = 1.0;  // live factors, 1.0 at the start of every overlay pass
    double scaleFactorY = 1.0;
    SelBox selBox;
    int scaleAnchorX = 0, scaleAnchorY = 0;  // paint-box pixels of the anchor dot (origin added)
    bool rearmScaleAnchor = false;           // the next overlay pass recomputes the anchor

    // ---- rotate tool -----------------------------------------------------------------------
    double rotateDelta = 0;     // live turn of the drag, degrees (counter-clockwise positive)
    double rotateDeltaRad = 0;  // the same in radians, exactly 0 when rotateDelta is 0
    int rotatePivotX = 0, rotatePivotY = 0;  // paint-box pixels of the pivot (origin added)
};

}  // namespace tav
