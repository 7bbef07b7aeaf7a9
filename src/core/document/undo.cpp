// One-level undo of the current page, kept on disk in the work folder's "undo" folder.
#include <QFileInfo>

#include "document/form2.h"

namespace tav {

void TForm2::mement(int kind) {
    document_.modified = true;
    PbfSave(kind);
    editor_.undoKind = kind;
}

void TForm2::undo(int kind) {
    // A snapshot that was never written (its write failed) leaves the page as it is, rather
    // than emptying it.
    if (kind != 0 && QFileInfo::exists(WorkLayout::itemFileIn(pageFolderPath(kind)))) PbfLoad(kind);
    // Back to the selection tool, as its button does: nothing stays selected.
    notSelect();
    editor_.setToolMode(kToolSelect);
    editor_.undoKind = 0;
}

}  // namespace tav
