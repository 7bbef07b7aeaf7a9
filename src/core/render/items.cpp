// Item drawing: every item of the current page in stacking order, shapes as filled turned
// polygons, text through the text layout, photos through the photo drawing; and the white
// strip of the facing page on the print page bitmap.
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/pagerenderer.h"
#include "render/textlayout.h"

namespace tav {

namespace {
constexpr double kDegree = std::numbers::pi / 180.0;

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}
}  // namespace

void PageRenderer::DrawItems(QPainter& p, int t) {
    if (t != dtScreen) PlaceOrigin(t);
    const int extentX = LeftExtentPx(t);
    const int extentY = HalfHeightPx(t);
    // A screen repaint may have drawn the bottom of the stack with the base already.
    for (int i = 1 + (t == dtScreen ? bandedItems_ : 0); i <= f.list().High(); ++i) {
        // Copies of the geometry: drawing a photo or a text may change the item. Sums are
        // 64-bit, as item fields from a file may be extreme.
        const TItemStatus& it = f.list().items[i];
        const long long cx = ToPxX(t, it.centerX), cy = ToPxY(t, it.centerY);
        const long long w = ToPxX(t, it.width), h = ToPxY(t, it.height);
        const long long hw = w / 2, hh = h / 2;
        const bool outside =
            cx - hw > extentX || cy - hh > extentY || cx + hw < -extentX || cy + hh < -extentY;
        if (!outside) {
            const long long left = originX + cx - hw, top = originY + cy - hh;
            long long right = originX + cx + hw, bottom = originY + cy + hh;
            // A box is never thinner than 2 pixels.
            const bool thinX = right == left, thinY = bottom == top;
            if (thinX) right += 2;
            if (thinY) bottom += 2;
            const double boxW = double(thinX ? right - left : w);
            const double boxH = double(thinY ? bottom - top : h);

            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(colorFromRef(it.color));
            switch (it.kind) {
                case kText:
                    DrawTextItem(p, t, i);
                    break;
                case kPhoto:
                    DrawPhotoItem(p, t, clampToInt(left), i, clampToInt(top));
                    break;
                case kEllipse: {
                    // 361 points, 1° apart, turned counter-clockwise by the item's angle.
                    const double a = -it.angle * kDegree;
                    const double b = boxW / 2.0, c = boxH / 2.0;
                    const double X = double(cx) + originX, Y = double(cy) + originY;
                    const double ca = std::cos(a), sa = std::sin(a);
                    QPolygon poly(361);
                    for (int k = 0; k <= 360; ++k) {
                        const double ci = std::cos(k * kDegree), si = std::sin(k * kDegree);
                        poly[k] = QPoint(Round(X - b * ci * ca + c * si * sa),
                                         Round(Y - b * ci * sa - c * si * ca));
                    }
                    p.drawPolygon(poly);
                    break;
                }
                case kRectangle: {
                    const auto q = BoxCorners(boxW, boxH, double(cx), double(cy),
                                              it.angle * kDegree, 1.0, originX, originY);
                    p.drawPolygon(QPolygon({q[3], q[1], q[0], q[2]}));
                    break;
                }
                default:
                    break;
            }
            p.restore();
        }
        if (t == dtPrintBitmap && f.book().isDouble()) {
            // The facing page's strip at the binding edge stays white.
            const int W = imageWidth();
            const int strip = OnePageSpinePx(W);
            if (f.book().pageSide == 1)
                FillRectGdi(p, W - strip, 0, W, imageHeight(), Qt::white);
            else
                FillRectGdi(p, 0, 0, strip, imageHeight(), Qt::white);
        }
    }
}

void PageRenderer::DrawTextItem(QPainter& p, int t, int index) {
    TItemStatus& it = f.list().items[index];
    // A scale selection made with a Ctrl shortcut drops its text items.
    if (f.editor().toolMode() == kToolScale && !overlay.ctrlReleased) {
        it.selected = false;
        f.setItemSelect();
        overlay.rearmScaleAnchor = true;
    }
    TextTargetGeometry g;
    g.scaleX = ScaleX(t);
    g.scaleY = ScaleY(t);
    g.originX = originX;
    g.originY = originY;
    if (t == dtPrintBitmap)
        DrawTextFixedBox(p, g, it);
    else
        LayoutAndDrawText(p, g, it);
}

}  // namespace tav
