// Photo drawing: a photo item's picture placed into its box on every drawing target.
#include "render/pagerenderer.h"

namespace tav {

void PageRenderer::DrawPhotoItem(QPainter&, int, int, int, int) {}

}  // namespace tav
