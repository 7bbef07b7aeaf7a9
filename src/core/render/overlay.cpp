// Selection overlay: selection marks and the live outlines of the current drag.
#include "render/pagerenderer.h"

namespace tav {

void PageRenderer::DrawSelectionOverlay(QPainter&, int) {}

}  // namespace tav
