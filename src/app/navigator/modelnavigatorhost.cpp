/*
 * Answers the navigator and photo strip from the model, and runs a page click as a sequence of
 * calls. beginPageClick, goToPage and endPageClick share three flags: goToPage sets them as it
 * turns feedback on, and endPageClick uses them to undo only what is still showing. A rebuild has
 * its own flag, which lets pageThumbnail move the model from page to page until rebuildFinished
 * settles on one.
 */
#include "navigator/modelnavigatorhost.h"

#include "book/booktype.h"

namespace tav {

ModelNavigatorHost::ModelNavigatorHost(TForm2& model, PageRenderer& renderer)
    : f_(model), r_(renderer) {}

QString ModelNavigatorHost::bookTypeName() const {
    return f_.book().bookTypeName;
}

int ModelNavigatorHost::currentPage() const {
    return f_.book().currentPage;
}

int ModelNavigatorHost::pageSide() const {
    return f_.book().pageSide;
}

void ModelNavigatorHost::setPageSide(int side) {
    f_.book().pageSide = side;
}

bool ModelNavigatorHost::onPrintScreen() const {
    return hooks.onPrintScreen && hooks.onPrintScreen();
}

void ModelNavigatorHost::thumbnailPressed() {
    if (hooks.closePaperList) hooks.closePaperList();
}

void ModelNavigatorHost::beginPageClick() {
    if (hooks.showPreview) hooks.showPreview(false);
    if (hooks.enableWindow) hooks.enableWindow(false);
}

// Also runs after clicks that never reached goToPage; both feedback flags are then false and only
// the hooks act.
void ModelNavigatorHost::endPageClick() {
    if (hooks.showPreview) hooks.showPreview(true);
    if (busyShown_) f_.feedback().busyOff();
    if (hooks.enableWindow) hooks.enableWindow(true);
    if (hourglassShown_) f_.feedback().hourglass(false);
    busyShown_ = hourglassShown_ = changing_ = false;
}

bool ModelNavigatorHost::goToPage(int page, int side) {
    UserFeedback& fb = f_.feedback();
    changing_ = true;
    fb.hourglass(true);
    hourglassShown_ = true;
    fb.setBusyText(QStringLiteral("読み込み中..."));
    fb.busyOn();
    busyShown_ = true;
    fb.pause(100);
    if (!f_.PbfSave(kPageFolder)) {
        // Loading the other page now would drop the edits of this one: stay here.
        fb.busyOff();
        // Cleared so that endPageClick does not call busyOff a second time; the hourglass and
        // changing_ stay set until then.
        busyShown_ = false;
        fb.showmess(kMsgPageNotSaved);
        return false;
    }
    fb.pause(500);
    // Worked out before the switch, while currentPage is still the page being left: 0 to 3 and 3
    // to 0 count, 3 to 5 does not.
    const bool coverInvolved = page == 0 || f_.book().currentPage == 0;
    // Saved above, with the pause between: the switch only chooses the side and loads.
    if (hooks.pageLoading) hooks.pageLoading();
    f_.switchToPage(page, side, TForm2::kDiscardPage);
    f_.notSelect();
    backToSelectTool();
    if (coverInvolved && hooks.clearAutoPaper) hooks.clearAutoPaper();
    if (hooks.pageShown) hooks.pageShown();
    return true;
}

QImage ModelNavigatorHost::pageThumbnail(int page, QSize size) {
    if (page != f_.book().currentPage) {
        // Only a rebuild draws other pages; it loads each one (the pages come from the store).
        if (!rebuilding_) return QImage();
        f_.switchToPage(page, kSideKeep, TForm2::kDiscardPage);
    }
    const BookTypeInfo* type = findBookType(f_.book().bookTypeName);
    // An unknown book type or an empty size gives a null image, though in a rebuild the model has
    // already moved to the page.
    if (!type || size.isEmpty()) return QImage();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    r_.MPaint(RenderTarget::navigator(picture, type->navScale));
    return picture;
}

quint64 ModelNavigatorHost::pageContentKey() const {
    return f_.pageContentKey();
}

// Needed after a rebuild because the last page drawn is otherwise still the model's current one.
void ModelNavigatorHost::rebuildFinished(int page) {
    rebuilding_ = false;
    f_.switchToPage(page, kSideKeep, TForm2::kDiscardPage);
}

int ModelNavigatorHost::photoCount() const {
    return f_.photos().gaCount();
}

// The index must lie in 0 to photoCount() - 1; a negative one would become a huge size_t.
TThumbnailInfo ModelNavigatorHost::photoEntry(int i) const {
    return f_.photos().photoList[static_cast<size_t>(i)];
}

QString ModelNavigatorHost::photoStoreFolder() const {
    return f_.photoStorePath();
}

void ModelNavigatorHost::photoStripRowChanged(int row) {
    f_.photos().photoStripRow = row;
}

void ModelNavigatorHost::photoStripClicked() {
    backToSelectTool();
}

// The row is stored first, so it is already current when the drop hook runs.
void ModelNavigatorHost::placePhoto(int row) {
    f_.photos().photoStripRow = row;
    if (hooks.dropPhoto) hooks.dropPhoto(row);
    backToSelectTool();
}

void ModelNavigatorHost::backToSelectTool() {
    f_.backToSelectTool();
}

}  // namespace tav
