// One-level undo of the current page, kept on disk in the work folder's "undo" folder.
#include <QFileInfo>

#include "document/form2.h"

namespace tav {

void TForm2::mement(PageStoreKind kind) {
    Notices n(*this);
    document_.modified = true;
    PbfSave(kind);
    editor_.undoKind = kind;
}

void TForm2::undo(int kind) {
    Notices n(*this);
    // A snapshot that was never written (its write failed) leaves the page as it is, rather
    // than emptying it.
    if (kind == kUndoItems || kind == kUndoAll) {
        const auto k = static_cast<PageStoreKind>(kind);
        if (QFileInfo::exists(WorkLayout::itemFileIn(pageFolderPath(k)))) PbfLoad(k);
    }
    // Back to the selection tool, as its button does: nothing stays selected.
    notSelect();
    setToolMode(kToolSelect);
    editor_.undoKind = 0;
}

}  // namespace tav
