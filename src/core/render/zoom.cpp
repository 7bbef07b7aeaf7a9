// Zoom buttons of the design screen.
#include "render/pagerenderer.h"

namespace tav {

namespace {
// Shared steps of both zoom buttons around the level change itself.
void zoomStep(PageRenderer& r, bool in) {
    TForm2& f = r.f;
    if (f.editor().toolMode() == kToolScale) {
        // Re-press the scale tool so its anchor follows the new scale.
        f.editor().setToolMode(kToolScale);
        r.overlay.rearmScaleAnchor = true;
        if (r.selectScaleTool) r.selectScaleTool();
    }
    if (in)
        f.ampL();
    else
        f.ampS();
    if (f.editor().toolMode() != kToolScroll && r.backToSelectTool) r.backToSelectTool();
    r.MPaint(dtScreen);
}
}  // namespace

void PageRenderer::ToolButton11Click() {
    zoomStep(*this, true);
}
void PageRenderer::ToolButton12Click() {
    zoomStep(*this, false);
}

}  // namespace tav
