// Change notices: the scope that collects what one operation changed and tells the observers
// once when the outermost scope ends, and the tool mode writer.
#include <algorithm>

#include "document/form2.h"

namespace tav {

// Collects the changes of one operation and reports them when its outermost Notices scope is
// destroyed. That scope records the page, tool, toolbar and document state at its start and
// compares them at its end, while page flags and the photo list are reported explicitly. Nested
// scopes pass their reports outwards, so methods can call each other without sending partial
// notices. Observers are held as plain pointers, and adding null or a duplicate does nothing.
void TForm2::addObserver(DocumentObserver* o) {
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
        observers_.push_back(o);
}

void TForm2::removeObserver(DocumentObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

TForm2::Notices::Notices(TForm2& f)
    : f_(f),
      outer_(f.notices_),
      page_(f.book_.currentPage),
      side_(f.book_.pageSide),
      tool_(f.editor_.toolMode()),
      toolbar_(f.editor_.toolbar),
      caption_(f.document_.windowCaption),
      modified_(f.document_.modified) {
    // Only the outermost scope registers itself, so every nested one points straight to it.
    if (!outer_) f.notices_ = this;
}

void TForm2::Notices::page(int flags) {
    if (outer_) return outer_->page(flags);
    const int p = f_.book_.currentPage;
    // Flags for one page are merged, and an index outside the table is dropped.
    if (p >= 0 && p < kPageIndexCount) pageFlags_[static_cast<size_t>(p)] |= flags;
}

void TForm2::Notices::photoList() {
    if (outer_) return outer_->photoList();
    photos_ = true;
}

TForm2::Notices::~Notices() {
    if (outer_) return;
    // Cleared before the calls, so a change made by an observer opens its own outermost scope.
    f_.notices_ = nullptr;
    // A copy: an observer may unsubscribe while it is told.
    const std::vector<DocumentObserver*> observers = f_.observers_;
    const BookState& b = f_.book_;
    // Only start and end are compared; a value changed and set back gives no notice.
    const bool pageMoved = b.currentPage != page_ || b.pageSide != side_;
    const bool toolChanged = f_.editor_.toolMode() != tool_;
    const bool toolbarChanged = !(f_.editor_.toolbar == toolbar_);
    const bool documentChanged =
        f_.document_.windowCaption != caption_ || f_.document_.modified != modified_;
    for (DocumentObserver* o : observers) {
        if (pageMoved) o->notifyCurrentPageChanged(page_, b.currentPage);
        for (int p = 0; p < kPageIndexCount; ++p)
            if (pageFlags_[static_cast<size_t>(p)])
                o->notifyPageChanged(p, pageFlags_[static_cast<size_t>(p)]);
        if (toolChanged) o->notifyToolChanged(f_.editor_.toolMode());
        if (toolbarChanged) o->notifyToolbarChanged(f_.editor_.toolbar);
        if (documentChanged) o->notifyDocumentStateChanged();
        if (photos_) o->notifyPhotoListChanged();
    }
}

void TForm2::setToolMode(ToolMode mode) {
    Notices n(*this);
    editor_.toolMode_ = mode;
}

void TForm2::backToSelectTool() {
    if (editor_.toolMode() == kToolScroll) return;
    // Opened first, so the toolbar and tool changes of both calls arrive together. In scroll mode
    // the selection is left alone.
    Notices n(*this);
    notSelect();
    setToolMode(kToolSelect);
}

void TForm2::selectScaleTool() {
    Notices n(*this);
    setToolMode(kToolScale);
    editor_.drag.rearmScaleAnchor = true;
    n.page(DocumentObserver::kPageLook);
}

}  // namespace tav
