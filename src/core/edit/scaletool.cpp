// Scale tool: hover entry, live factors and handle geometry.
#include "edit/scaletool.h"

#include "document/form2.h"

namespace tav {

// Works in units: the pointer's pixels are divided by amp before the box's left and top are taken
// off. With amp 0.1, a box from 100 to 300 and cursorX 40, fx is (400 - 100) / 200 = 1.5. A box
// without width or height divides by 0.01 through nz.
void computeScaleFactors(DragState& d, double amp) {
    const double L = d.selBox.left, T = d.selBox.top, R = d.selBox.right, B = d.selBox.bottom;
    const double fx = (nz(d.cursorX) / amp - nz(L)) / nz(R - L);
    const double fy = (nz(d.cursorY) / amp - nz(T)) / nz(B - T);
    if (d.ctrlReleased) {
        const double factor = (B - T >= R - L) ? fy : fx;
        d.scaleFactorX = factor;
        d.scaleFactorY = factor;
    } else {
        d.scaleFactorX = fx;
        d.scaleFactorY = fy;
    }
}

bool onScaleHandle(double amp, double right, double bottom, int mx, int my) {
    return amp * right - 4 <= mx && mx <= amp * right && amp * bottom - 4 <= my &&
           my <= amp * bottom;
}

ScaleHover ScaleToolHover(TForm2& f, int mx, int my) {
    DragState& d = f.editor().drag;
    if (d.buttonDown) return ScaleHover::NotTested;
    // A scale tool that was not entered by hovering has scaleByHover false and is left alone, so
    // moving off the corner does not end it.
    if (!(f.editor().toolMode() == kToolSelect ||
          (f.editor().toolMode() == kToolScale && d.scaleByHover)))
        return ScaleHover::NotTested;
    const UnitRect box = f.SelectMaxRect();
    d.selBox.right = box.right;
    d.selBox.bottom = box.bottom;
    const double amp = f.view().amp();
    // The anchor is in paint-box pixels and needs the screen origin added; mx and my are relative
    // to the page origin, so the handle test goes without it.
    d.scaleAnchorX = Round(amp * box.left) + f.view().cPosX();
    d.scaleAnchorY = Round(amp * box.top) + f.view().cPosY();
    if (onScaleHandle(amp, box.right, box.bottom, mx, my)) {
        f.editor().setToolMode(kToolScale);
        d.scaleByHover = true;
        return ScaleHover::OnHandle;
    }
    f.editor().setToolMode(kToolSelect);
    d.scaleByHover = false;
    return ScaleHover::OffHandle;
}

ScaleHandleGeometry scaleHandleGeometry(int anchorX, int anchorY, int q, int r) {
    ScaleHandleGeometry g;
    g.anchorDot = QRect(QPoint(anchorX - 3, anchorY - 3), QPoint(anchorX + 5, anchorY + 5));
    g.square = QRect(QPoint(q - 13, r - 13), QPoint(q + 1, r + 1));
    // Both arrowheads hang from (a, b), and the second is the first turned by half around (a -
    // 3.5, b - 3.5). With q = 100, a is 97: the first spans x 93 to 97, the second 90 to 94.
    const int a = q - 3, b = r - 3;
    g.arrowDownRight = {QPoint(a, b), QPoint(a - 4, b), QPoint(a - 4, b - 1), QPoint(a - 1, b - 4),
                        QPoint(a, b - 4)};
    g.arrowUpLeft = {QPoint(a - 7, b - 7), QPoint(a - 3, b - 7), QPoint(a - 3, b - 6),
                     QPoint(a - 6, b - 3), QPoint(a - 7, b - 3)};
    return g;
}

}  // namespace tav
