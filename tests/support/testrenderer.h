#pragma once
// A renderer together with the images a test draws on, one per kind of target, and the
// values only an owner of such images knows. Every call of a drawing routine first makes the
// image of that kind the renderer's target, so a test sets an image or a scale and then calls
// the routine it checks, as the screen, navigator, preview and print code will do.

#include <QImage>
#include <QSize>
#include <array>

#include "edit/toolvalues.h"
#include "render/pagerenderer.h"

namespace tav::test {

class TestRenderer : public PageRenderer {
  public:
    // The back buffer starts at the paint box size, white.
    explicit TestRenderer(TForm2& model) : PageRenderer(model) {
        backBuffer = QImage(qMax(1, model.view().canvasWidth), qMax(1, model.view().canvasHeight),
                            QImage::Format_RGB32);
        backBuffer.fill(Qt::white);
    }

    QImage backBuffer;                                       // the screen
    std::array<QImage*, kPageIndexCount> navigatorImages{};  // thumbnails by page index
    double navScale = 1.0;
    QImage PreBm;        // the print preview
    QImage printBitmap;  // a print page
    double printScaleX = 1.0, printScaleY = 1.0;
    QSize paperPx;

    // The target of kind `kind`: a navigator target has the thumbnail of the current page
    // index, or the back buffer when no thumbnail carries it; kinds 2..4 draw on the back
    // buffer at the navigator scale.
    RenderTarget targetFor(int kind) {
        switch (kind) {
            case dtScreen:
                return RenderTarget::screen(backBuffer);
            case dtNavigator: {
                const int page = f.book().currentPage;
                QImage* img = page >= 0 && page < kPageIndexCount ? navigatorImages[page] : nullptr;
                if (img) return RenderTarget::navigator(*img, navScale);
                return RenderTarget{dtNavigator, &backBuffer, navScale, navScale, {}};
            }
            case dtPreview:
                return RenderTarget::preview(PreBm);
            case dtPrintBitmap:
                return RenderTarget::printBitmap(printBitmap, printScaleX, printScaleY, paperPx);
            default:
                return RenderTarget{kind, &backBuffer, navScale, navScale, {}};
        }
    }
    void use(int kind) { setTarget(targetFor(kind)); }

    void MPaint(int kind) { PageRenderer::MPaint(targetFor(kind)); }
    QImage* TargetCanvas(int t) { return use(t), PageRenderer::TargetCanvas(t); }
    void BeginTargetPainter(QPainter& p, int t) { use(t), PageRenderer::BeginTargetPainter(p, t); }
    double ScaleX(int t) { return use(t), PageRenderer::ScaleX(t); }
    double ScaleY(int t) { return use(t), PageRenderer::ScaleY(t); }
    int ToPxX(int t, double u) { return use(t), PageRenderer::ToPxX(t, u); }
    int ToPxY(int t, double u) { return use(t), PageRenderer::ToPxY(t, u); }
    int PageWidthPx(int t) { return use(t), PageRenderer::PageWidthPx(t); }
    int PageHeightPx(int t) { return use(t), PageRenderer::PageHeightPx(t); }
    int LeftExtentPx(int t) { return use(t), PageRenderer::LeftExtentPx(t); }
    int HalfHeightPx(int t) { return use(t), PageRenderer::HalfHeightPx(t); }
    void PlaceOrigin(int t) { use(t), PageRenderer::PlaceOrigin(t); }
    void DrawItems(QPainter& p, int t) { use(t), PageRenderer::DrawItems(p, t); }
    void DrawPhotoItem(QPainter& p, int t, int left, int item, int top) {
        use(t), PageRenderer::DrawPhotoItem(p, t, left, item, top);
    }
    void DrawSelectionOverlay(QPainter& p, int t = dtScreen) {
        use(t), PageRenderer::DrawSelectionOverlay(p, t);
    }
};

// A screen repaint as the canvas makes it: the tools' live values, then the drawing.
inline void repaintScreen(TForm2& f, TestRenderer& r) {
    PrepareToolValues(f);
    r.MPaint(dtScreen);
}

}  // namespace tav::test
