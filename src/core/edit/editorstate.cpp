/*
 * Disabling clears the text and direction buttons too, while enabling brings back only the
 * selection tools.
 */
#include "edit/editorstate.h"

namespace tav {

void EditorState::toolmask() {
    toolbar.selectionToolsEnabled = false;
    toolbar.textButtonsEnabled = false;
    toolbar.horizontalDown = false;
    toolbar.verticalDown = false;
}

void EditorState::toolshow() {
    toolbar.selectionToolsEnabled = true;
}

}  // namespace tav
