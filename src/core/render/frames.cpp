// Page background, guide grids and page frames of the eight book types.
#include "render/pagerenderer.h"

namespace tav {

struct PageRenderer::FrameGeom {};

void PageRenderer::DrawPageBackground(QPainter&, int) {}
void PageRenderer::DrawGuides(QPainter&) {}
void PageRenderer::DrawPageFrame(QPainter&, int) {}

}  // namespace tav
