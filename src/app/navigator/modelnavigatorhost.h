#pragma once
// The navigator's and the photo strip's host over the data model: the page change of a
// navigator click (GoToPage), the thumbnails drawn by the page renderer from the page store,
// and the photo list. What belongs to other parts of the window (the print screen, the tools,
// the drop on the page) comes in through the hooks; an unset hook is skipped.

#include <functional>

#include "document/form2.h"
#include "navigator/navigatorhost.h"
#include "render/pagerenderer.h"

namespace tav {

struct NavigatorHooks {
    std::function<bool()> onPrintScreen;             // screenMode is smPrint
    std::function<void(bool shown)> showPreview;     // the print preview frame PrtFrame
    std::function<void(bool enabled)> enableWindow;  // the main window during a click
    std::function<void()> closePaperList;            // a thumbnail press hides papreCombo
    std::function<void()> clearAutoPaper;            // a move to or from the cover
    // After a page change: on the print screen PrintStart and its repaint, else MPaint(0) and
    // the canvas repaint.
    std::function<void()> pageShown;
    // Just before a page change loads the new page (the one pageShown then shows).
    std::function<void()> pageLoading;
    // PBMainDD(0, 0): photo `row` onto the page at the default position.
    std::function<void(int row)> dropPhoto;
};

class ModelNavigatorHost : public NavigatorHost, public PhotoStripHost {
  public:
    // Both must outlive the host. BackToSelectTool is the model's backToSelectTool.
    ModelNavigatorHost(TForm2& model, PageRenderer& renderer);

    NavigatorHooks hooks;

    // NavigatorHost
    QString bookTypeName() const override;
    int currentPage() const override;
    int pageSide() const override;
    void setPageSide(int side) override;
    bool onPrintScreen() const override;
    bool pageChangeRunning() const override { return changing_; }
    void thumbnailPressed() override;
    void beginPageClick() override;
    void endPageClick() override;
    bool goToPage(int page, int side) override;
    void rebuildStarted() override { rebuilding_ = true; }
    bool rebuilding() const { return rebuilding_; }
    QImage pageThumbnail(int page, QSize size) override;
    quint64 pageContentKey() const override;
    void rebuildFinished(int page) override;

    // PhotoStripHost
    int photoCount() const override;
    TThumbnailInfo photoEntry(int i) const override;
    QString photoStoreFolder() const override;
    void photoStripRowChanged(int row) override;
    void photoStripClicked() override;
    void placePhoto(int row) override;

  private:
    void backToSelectTool();

    TForm2& f_;
    PageRenderer& r_;
    bool rebuilding_ = false;  // between rebuildStarted and rebuildFinished
    bool changing_ = false;    // from a page change's start to the end of its click
    bool busyShown_ = false, hourglassShown_ = false;
};

}  // namespace tav
