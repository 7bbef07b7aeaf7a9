// Selection overlay: the marks of the current selection and the live outlines of the drag in
// progress, drawn last on every screen repaint from the live values of the scale and rotate
// tools (edit/toolvalues.h), which are computed before the pass.
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "edit/scaletool.h"
#include "render/pagerenderer.h"

namespace tav {

namespace {

// Largest coordinate magnitude for which lines are walked pixel by pixel; beyond it (a box far
// off the paint box) Qt's clipping line drawing is used.
constexpr int kWalkLimit = 1 << 15;

// The point (x, y) turned counter-clockwise on the screen by a radians about (cx, cy), rounded.
QPoint turnPoint(double x, double y, double cx, double cy, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return QPoint(Round(cx + (x - cx) * c + (y - cy) * s), Round(cy + (y - cy) * c - (x - cx) * s));
}

// Corners top-left, top-right, bottom-right, bottom-left of a box w x h (pixels, fractional)
// centred at (cx, cy), turned counter-clockwise by a radians (not turned when a is 0).
std::array<QPoint, 4> boxOutline(double cx, double cy, double w, double h, double a) {
    const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
    if (a == 0)
        return {QPoint(Round(l), Round(t)), QPoint(Round(r), Round(t)), QPoint(Round(r), Round(b)),
                QPoint(Round(l), Round(b))};
    return {turnPoint(l, t, cx, cy, a), turnPoint(r, t, cx, cy, a), turnPoint(r, b, cx, cy, a),
            turnPoint(l, b, cx, cy, a)};
}

bool walkable(int x1, int y1, int x2, int y2) {
    return std::abs(x1) < kWalkLimit && std::abs(y1) < kWalkLimit && std::abs(x2) < kWalkLimit &&
           std::abs(y2) < kWalkLimit;
}

// A dotted one-pixel line from (x1, y1) towards (x2, y2), end excluded, 3 pixels on and 3 off
// from the start point (the pattern of PageRenderer::LineGdi), clipped to the device so boxes
// reaching far beyond the paint box cost nothing.
void dottedLine(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
    if (x1 == x2 && y1 == y2) return;
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    if (x1 == x2 || y1 == y2) {
        const bool horizontal = y1 == y2;
        const int fixed = horizontal ? y1 : x1;
        if (horizontal ? (fixed < device.top() || fixed > device.bottom())
                       : (fixed < device.left() || fixed > device.right()))
            return;
        const long long start = horizontal ? x1 : y1, end = horizontal ? x2 : y2;
        const int step = end > start ? 1 : -1;
        const long long n = std::llabs(end - start);
        const long long lo = horizontal ? device.left() : device.top();
        const long long hi = horizontal ? device.right() : device.bottom();
        // Pixel k (0 <= k < n) lies at start + step * k; keep the k that fall on the device.
        long long kFrom = step > 0 ? lo - start : start - hi;
        long long kTo = step > 0 ? hi - start : start - lo;
        kFrom = std::max(0ll, kFrom);
        kTo = std::min(n - 1, kTo);
        for (long long k = kFrom; k <= kTo; ++k) {
            if (k % 6 >= 3) continue;
            const int v = static_cast<int>(start + step * k);
            p.fillRect(horizontal ? QRect(v, fixed, 1, 1) : QRect(fixed, v, 1, 1), c);
        }
        return;
    }
    if (walkable(x1, y1, x2, y2)) {
        PageRenderer::LineGdi(p, x1, y1, x2, y2, c, true);
        return;
    }
    p.save();
    p.setPen(QPen(c, 1, Qt::DotLine));
    p.drawLine(x1, y1, x2, y2);
    p.restore();
}

void dottedPolygon(QPainter& p, const std::array<QPoint, 4>& pts, const QColor& c) {
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPoint& a = pts[i];
        const QPoint& b = pts[(i + 1) % pts.size()];
        dottedLine(p, a.x(), a.y(), b.x(), b.y(), c);
    }
}

// Solid outline of width 2, no fill.
void thickPolygon(QPainter& p, const std::array<QPoint, 4>& pts, const QColor& c) {
    p.save();
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(pts.data(), static_cast<int>(pts.size()));
    p.restore();
}

}  // namespace

bool PageRenderer::overlayDrawsNothing() const {
    // Each part below draws only with a selection, a drag, or a selection box.
    const DragState& d = f.editor().drag;
    if (f.list().anySelected || d.buttonDown) return false;
    for (int i = 1; i <= f.list().High(); ++i)
        if (f.list().items[i].selected) return false;
    return !(d.selBox.left <= d.selBox.right && d.selBox.top <= d.selBox.bottom);
}

void PageRenderer::DrawSelectionOverlay(QPainter& p, int target) {
    TForm2& m = f;
    const DragState& d = m.editor().drag;
    const double z = amp();
    const int ox = originX, oy = originY;
    const QColor line = colorFromRef(m.list().defaultLineColor);
    const bool dragging = d.buttonDown;

    // The live values of this pass were brought up to date before it (PrepareToolValues).
    double sw = 0, sh = 0, mL = 0, mT = 0, mR = 0, mB = 0;
    const double L = d.selBox.left, T = d.selBox.top, R = d.selBox.right, B = d.selBox.bottom;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);

    // 1. Tool marks that depend on the selection.
    if (m.list().anySelected) {
        if (m.editor().toolMode() == kToolScale) {
            sw = (R - L) - (R - L) * d.scaleFactorX;
            sh = (B - T) - (B - T) * d.scaleFactorY;
        }
        if (m.editor().toolMode() == kToolRotate) {
            const QPoint pivot(d.rotatePivotX, d.rotatePivotY);
            p.setPen(Qt::NoPen);
            p.setBrush(line);
            p.drawEllipse(QRect(pivot.x() - 4, pivot.y() - 4, 9, 9));
            if (dragging) {
                const double px = pivot.x(), py = pivot.y(), a = d.rotateDeltaRad;
                const std::array<QPoint, 4> group = {turnPoint(L * z + ox, T * z + oy, px, py, a),
                                                     turnPoint(R * z + ox, T * z + oy, px, py, a),
                                                     turnPoint(R * z + ox, B * z + oy, px, py, a),
                                                     turnPoint(L * z + ox, B * z + oy, px, py, a)};
                dottedPolygon(p, group, line);
            }
        }
    }

    // 2. Outlines of the selected items.
    for (int i = 1; i <= m.list().High(); ++i) {
        if (m.editor().toolMode() == kToolSelect && dragging) {
            mL = mR = (d.pressX - d.cursorX) / z;
            mT = mB = (d.pressY - d.cursorY) / z;
        }
        const TItemStatus& it = m.list().items[i];
        if (!it.selected) continue;
        const double degToRad = std::numbers::pi / 180;
        if (m.editor().toolMode() == kToolRotate && dragging) {
            // The item's centre turned about the pivot, its box turned by its new angle.
            const QPoint centre = turnPoint(Round(it.centerX * z + ox), Round(it.centerY * z + oy),
                                            d.rotatePivotX, d.rotatePivotY, d.rotateDeltaRad);
            thickPolygon(p,
                         boxOutline(centre.x(), centre.y(), it.width * z, it.height * z,
                                    (it.angle + d.rotateDelta) * degToRad),
                         line);
        } else {
            thickPolygon(p,
                         boxOutline(Round(it.centerX * z + ox), Round(it.centerY * z + oy),
                                    it.width * z, it.height * z, it.angle * degToRad),
                         line);
        }
    }

    // 3. The dotted selection box (axis-aligned; it ignores rotation).
    if (!(m.editor().toolMode() == kToolRotate && dragging) && L <= R && T <= B) {
        const int x1 = Round((L - mL) * z + ox), y1 = Round((T - mT) * z + oy);
        const int x2 = Round((R - sw - mR) * z + ox), y2 = Round((B - sh - mB) * z + oy);
        dottedPolygon(p, {QPoint(x1, y1), QPoint(x1, y2), QPoint(x2, y2), QPoint(x2, y1)}, line);
    }

    // 4. Rubber bands of the drag.
    if (dragging) {
        const int ax = d.pressX + ox, ay = d.pressY + oy, cx = d.cursorX + ox, cy = d.cursorY + oy;
        const QRect band = QRect(QPoint(std::min(ax, cx), std::min(ay, cy)),
                                 QPoint(std::max(ax, cx), std::max(ay, cy)));
        if (m.editor().toolMode() == kToolRectangle) {
            thickPolygon(p, {QPoint(ax, ay), QPoint(ax, cy), QPoint(cx, cy), QPoint(cx, ay)}, line);
        } else if (m.editor().toolMode() == kToolCircle) {
            p.setPen(QPen(line, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(band.left(), band.top(), band.width(), band.height()));
        } else if (m.editor().toolMode() == kToolSelect && d.rubberBand) {
            dottedPolygon(p,
                          {QPoint(band.left(), band.top()), QPoint(band.right(), band.top()),
                           QPoint(band.right(), band.bottom()), QPoint(band.left(), band.bottom())},
                          line);
        }
    }

    // 5. The scale tool's anchor dot and corner handle.
    if (m.editor().toolMode() == kToolScale && m.list().anySelected && target == dtScreen) {
        const int q = Round((R - sw - mR) * z + ox), r = Round((B - sh - mB) * z + oy);
        const ScaleHandleGeometry g = scaleHandleGeometry(d.scaleAnchorX, d.scaleAnchorY, q, r);
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        p.drawEllipse(g.anchorDot);
        p.fillRect(g.square, line);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(g.arrowDownRight.data(), 5);
        p.drawPolygon(g.arrowUpLeft.data(), 5);
    }
    p.restore();
}

}  // namespace tav
