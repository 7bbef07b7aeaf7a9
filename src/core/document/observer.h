#pragma once
// Change notices of the model. A view (the canvas, the window caption, later the navigator,
// the property toolbar, the photo strip and the print preview) subscribes a DocumentObserver
// to TForm2 and is told what changed, once per operation, after the operation is complete:
// what changed on which page, and the editor-wide states that changed.

namespace tav {

// Declared in edit/editorstate.h, which the model includes; the notices only pass them on.
enum ToolMode : int;
struct ToolbarState;

class DocumentObserver {
  public:
    // What changed on a page; combined as bit flags.
    enum ChangedFlags : int {
        kPageItems = 1,     // items added, removed, reordered or their geometry or text
        kPagePictures = 2,  // the pictures held for the page's photo items
        kPageLook = 4,      // how the page is shown without an item change (zoom, scroll)
        kPageSelection = 8  // which items are selected
    };

    virtual ~DocumentObserver() = default;

    // `flags` changed on page index `page`.
    virtual void notifyPageChanged(int page, int flags) {
        (void)page;
        (void)flags;
    }
    // The current page index (or its side) changed; the page entered is fully loaded.
    virtual void notifyCurrentPageChanged(int previous, int current) {
        (void)previous;
        (void)current;
    }
    virtual void notifyToolChanged(ToolMode tool) { (void)tool; }
    virtual void notifyToolbarChanged(const ToolbarState& toolbar) { (void)toolbar; }
    // The window caption or the modified state of the document changed.
    virtual void notifyDocumentStateChanged() {}
    virtual void notifyPhotoListChanged() {}
};

}  // namespace tav
