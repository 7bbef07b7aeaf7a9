// Item drawing and text layout: DrawItems and the text routines it calls.
#include "render/pagerenderer.h"

namespace tav {

void PageRenderer::DrawItems(QPainter&, int) {}

}  // namespace tav
