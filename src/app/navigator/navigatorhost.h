#pragma once
// What the page navigator and the photo strip need from the rest of the editor. The main
// window implements these over the data model; the widget tests implement them with a few
// fields. Neither widget reaches the model, the canvas or the screens in any other way.

#include <QImage>
#include <QSize>
#include <QString>

#include "store/photolist.h"

namespace tav {

class NavigatorHost {
  public:
    virtual ~NavigatorHost() = default;

    // Display name of the book type in force; the navigator is laid out for it.
    virtual QString bookTypeName() const = 0;
    // The current page index (0..16) and its active half (0 none, 1 left, 2 right).
    virtual int currentPage() const = 0;
    virtual int pageSide() const = 0;
    virtual void setPageSide(int side) = 0;
    virtual bool onPrintScreen() const = 0;
    // True while a page change runs (the hourglass shows); a click then does nothing.
    virtual bool pageChangeRunning() const = 0;

    // A press on a thumbnail, before its click: the print screen closes its paper list.
    virtual void thumbnailPressed() {}
    // Around the handling of a click: begin hides the print preview and disables the window;
    // end shows the preview again, hides the busy box, enables the window and restores the
    // normal cursor. end runs on every path, also when the page change failed.
    virtual void beginPageClick() {}
    virtual void endPageClick() {}

    // The page change: show the busy feedback at once (what the navigator has marked for
    // painting, its labels, is painted in the same pass), save the current page, make `page`
    // current with `side` active, load it; then rebuild the print preview on the print screen, else
    // repaint the canvas. The navigator refreshes the new page's thumbnail itself afterwards. False
    // when the page did not change (the page being left could not be saved and stays current, as it
    // was).
    virtual bool goToPage(int page, int side) = 0;

    // A rebuild begins: pageThumbnail follows for every page index shown, then
    // rebuildFinished. Only between the two may a page other than the current one be asked
    // for (the host may load it to draw it).
    virtual void rebuildStarted() {}
    // The picture of page index `page` for its thumbnail, `size` device-independent pixels
    // (an image with a device pixel ratio above 1 is shown at that ratio, so it stays crisp).
    // A null image leaves the thumbnail empty in a rebuild and unchanged in a refresh.
    virtual QImage pageThumbnail(int page, QSize size) = 0;
    // A key for what the current page shows (equal keys: the same picture), 0 when unknown.
    virtual quint64 pageContentKey() const { return 0; }
    // End of a rebuild, after every thumbnail was asked for: make `page` current and load it
    // (without saving the page that was current: it was only drawn).
    virtual void rebuildFinished(int page) = 0;
};

class PhotoStripHost {
  public:
    virtual ~PhotoStripHost() = default;

    // The photo list (gaCount entries) and the photo store folder holding t<i>.bmp / t<i>_.bmp.
    virtual int photoCount() const = 0;
    virtual TThumbnailInfo photoEntry(int i) const = 0;
    virtual QString photoStoreFolder() const = 0;

    // The strip's current row (DG.Row) moved: by a click, a key or a drag over the strip.
    virtual void photoStripRowChanged(int row) { (void)row; }
    // A click on the strip: back to the select tool.
    virtual void photoStripClicked() = 0;
    // Photo `row` placed on the page at the default position (no drop point), then back to
    // the select tool. Called for a drag dropped back on the strip and for Return on it.
    virtual void placePhoto(int row) = 0;
};

}  // namespace tav
