#pragma once
// The scale tool: entering it by hovering the selection's bottom-right corner, its live factors
// while the corner is dragged, and the geometry of its anchor dot and corner handle. The commit
// is ApplyScale (imaging/applyscale.h).

#include <QPoint>
#include <QRect>
#include <array>

#include "edit/dragstate.h"

namespace tav {

class TForm2;

// v, or 0.01 when v is exactly 0: keeps the scale arithmetic away from divisions by zero.
inline double nz(double v) {
    return v == 0 ? 0.01 : v;
}

// Live factors of the scale tool from the pointer (d.cursorX, d.cursorY, pixels relative to the
// page origin), the selection box d.selBox (units) and the screen scale amp (pixels per unit):
// the fraction of the box's extent at which the pointer stands, measured from the box's
// top-left corner. Proportional while d.ctrlReleased (one factor, taken from the box's longer
// side, or the height when they are equal), else free. Writes d.scaleFactorX/Y.
void computeScaleFactors(DragState& d, double amp);

// True when the point (mx, my), pixels relative to the page origin, lies in the 4-pixel corner
// band inside the bottom-right corner of the box (units) at scale amp, edges included.
bool onScaleHandle(double amp, double right, double bottom, int mx, int my);

// Outcome of the hover test on a mouse move.
enum class ScaleHover {
    NotTested,  // a button is down, or the tool is neither select nor the hovered scale tool
    OnHandle,   // the tool is now the scale tool: show the diagonal (NW-SE) resize cursor
    OffHandle,  // the tool is now the select tool: show the default cursor
};

// Hover test of a mouse move with no button down, in the select tool or in the scale tool
// entered by hovering: takes the selection box anew from SelectMaxRect, puts the anchor at its
// top-left corner (paint-box pixels), and switches between the select and the scale tool
// depending on whether the pointer (mx, my; pixels relative to the page origin) is on the
// corner handle. The caller sets the cursor the result asks for.
ScaleHover ScaleToolHover(TForm2& f, int mx, int my);

// Pixel geometry of the scale tool's marks on the screen: the anchor dot at (anchorX, anchorY)
// and the corner handle at the live bottom-right corner (q, r) of the frame, paint-box pixels.
// Rectangles are given with exclusive right and bottom edges as QRect(x, y, w, h).
struct ScaleHandleGeometry {
    QRect anchorDot;                       // bounding box of the 9-pixel dot
    QRect square;                          // the filled handle square
    std::array<QPoint, 5> arrowDownRight;  // white arrowheads drawn on the square
    std::array<QPoint, 5> arrowUpLeft;
};
ScaleHandleGeometry scaleHandleGeometry(int anchorX, int anchorY, int q, int r);

}  // namespace tav
