#pragma once
// ViewState: how the editor shows the current page on the canvas: zoom level, scroll position
// and the size of the paint box PBMain, and the screen scale and origin derived from them.

#include <QFont>
#include <cstdint>

namespace tav {

class ViewState {
  public:
    int zoomLevel = 5;                           // 1..8
    int scrollX = 0, scrollY = 0;                // units
    int canvasWidth = 1280, canvasHeight = 800;  // size of the paint box PBMain, pixels
    std::uint32_t canvasColor = 0x00666666;      // surroundings of the page (COLORREF)
    QFont canvasFont;  // font of the main form's canvas, used to measure new texts

    double amp() const;  // screen pixels per unit at zoomLevel
    // Screen origin: Round(amp * scroll) + half the canvas size.
    int cPosX() const;
    int cPosY() const;
    // One zoom step in (ampL) or out (ampS); the level stays within 1..8.
    void ampL();
    void ampS();
    bool canZoomIn() const { return zoomLevel < 8; }
    bool canZoomOut() const { return zoomLevel > 1; }
};

}  // namespace tav
