#pragma once
// ModelPrintSource: the page pictures of printing taken from the model and the renderer.
// The preview picture is the current page on the preview target (items and page frame), the
// print picture the current page's items on the print target; the back of a leaf is drawn by
// saving the current page, switching to the other side and back again, so the editor's state
// is unchanged afterwards.

#include <functional>

#include "print/printscreenmodel.h"

namespace tav {

class TForm2;
class PageRenderer;

class ModelPrintSource : public PrintPageSource {
  public:
    ModelPrintSource(TForm2& f, PageRenderer& r);

    // Navigator highlight (optional): page index, on.
    std::function<void(int, bool)> highlight;

    PrintPageRequest currentPage() override;
    QImage previewPicture(const QSize& size) override;
    QImage backPicture(const LeafSide& back, const QSize& size) override;
    bool paintPrintPage(QImage& bitmap, double scaleX, double scaleY) override;
    void highlightPage(int pageIndex, bool on) override;
    bool loadPageForPrint(int pageIndex, int pageSide) override;
    void reloadCurrentPage() override;

  private:
    TForm2& f;
    PageRenderer& r;
};

}  // namespace tav
