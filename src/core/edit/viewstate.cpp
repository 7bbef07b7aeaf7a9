/*
 * Turns the zoom level into a screen scale and derives the page origin from scale, scroll and
 * canvas size.
 */
#include "edit/viewstate.h"

#include <algorithm>

#include "tavdef.h"

namespace tav {

double ViewState::amp() const {
    static constexpr int kZoomTable[9] = {0, 150, 100, 80, 60, 46, 35, 30, 26};
    // Clamping keeps index 0, a zero divisor, unreachable; level 5 gives 10 / 46, about 0.217.
    const int level = std::clamp(zoomLevel, 1, 8);
    return 10.0 / kZoomTable[level];
}

void ViewState::ampL() {
    if (zoomLevel <= 7) ++zoomLevel;
}

void ViewState::ampS() {
    if (zoomLevel > 1) --zoomLevel;
}

int ViewState::cPosX() const {
    return Round(amp() * scrollX) + canvasWidth / 2;
}
int ViewState::cPosY() const {
    return Round(amp() * scrollY) + canvasHeight / 2;
}

}  // namespace tav
