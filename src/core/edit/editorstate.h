#pragma once
// EditorState: the state of the editing tools: the current tool mode (written only through
// setToolMode), the canvas drag with the tools' live values, the button states of the
// toolbars and the kind of the one-level undo snapshot on disk.

#include "edit/dragstate.h"

namespace tav {

// Button states that a toolbar shows; core keeps them so they can be tested headlessly.
struct ToolbarState {
    bool zoomInEnabled = true;           // ToolButton11 "ページ全体を拡大"
    bool zoomOutEnabled = true;          // ToolButton12 "ページ全体を縮小"
    bool selectionToolsEnabled = false;  // scale, rotate, delete, front, back (toolmask/toolshow)
    bool rotateEnabled = true;           // ToolButton5 besides that: one item selected
    bool textButtonsEnabled = false;     // the five text buttons (direction and alignment)
    bool horizontalDown = false;         // writing direction buttons of the text toolbar
    bool verticalDown = false;
    bool operator==(const ToolbarState&) const = default;
};

// Tool modes of the editor.
enum ToolMode : int {
    kToolSelect = 0,
    kToolText = 1,
    kToolRectangle = 2,
    kToolCircle = 3,
    kToolScale = 4,
    kToolRotate = 6,
    kToolScroll = 9
};

class EditorState {
  public:
    ToolMode toolMode() const { return toolMode_; }

    DragState drag;  // canvas drag state and live values of the scale / rotate tools
    ToolbarState toolbar;
    int undoKind = 0;  // kind of the undo snapshot on disk (0: none)

    void toolmask();  // nothing selected: disables the selection-dependent buttons
    void toolshow();  // something selected: enables them

  private:
    friend class TForm2;  // TForm2::setToolMode is the one writer
    ToolMode toolMode_ = kToolSelect;
};

}  // namespace tav
