// Scale commit: all selected items or none, about the selection box's top-left corner.
#include "imaging/applyscale.h"

#include <cmath>
#include <vector>

#include "document/form2.h"
#include "edit/scaletool.h"

namespace tav {

namespace {

// New edges of one item: x1..x2 horizontally, y1..y2 vertically, in units.
struct ScaledBox {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int W() const { return x2 - x1; }
    int H() const { return y2 - y1; }
};

ScaledBox scaledBox(const TItemStatus& it, double L, double T, double fx, double fy) {
    const double hw = nz(it.width / 2.0);
    const double hh = nz(it.height / 2.0);
    ScaledBox b;
    b.x1 = Round(L + fx * (it.centerX - hw - L));
    b.x2 = Round(L + fx * (it.centerX + hw - L));
    b.y1 = Round(T + fy * (it.centerY - hh - T));
    b.y2 = Round(T + fy * (it.centerY + hh - T));
    return b;
}

bool withinLimits(int v) {
    return v >= kMinScaledSize && v <= kMaxScaledSize;
}

}  // namespace

bool ApplyScale(TForm2& f, double factorX, double factorY) {
    f.mement(1);
    const double L = f.editor().drag.selBox.left;
    const double T = f.editor().drag.selBox.top;

    // Check pass: one item outside the limits refuses the whole scaling.
    std::vector<ScaledBox> boxes(f.list().items.size());
    for (int i = 1; i <= f.list().High(); ++i) {
        if (!f.list().items[i].selected) continue;
        boxes[i] = scaledBox(f.list().items[i], L, T, factorX, factorY);
        if (!withinLimits(boxes[i].W()) || !withinLimits(boxes[i].H())) return false;
    }

    for (int i = 1; i <= f.list().High(); ++i) {
        TItemStatus& it = f.list().items[i];
        if (!it.selected) continue;
        const ScaledBox& b = boxes[i];
        const int W = b.W(), H = b.H();
        const int oldWidth = it.width, oldHeight = it.height;
        it.centerX = Round(W / 2.0 + b.x1);
        it.centerY = Round(H / 2.0 + b.y1);
        it.width = W;
        it.height = H;
        if (it.kind == kText) {
            // The characters follow the across-line extent: the width of a vertical text, the
            // height of a horizontal one. A text whose old extent is 0 has no ratio to follow
            // and keeps its character size.
            const int oldExtent = it.isVertical() ? oldWidth : oldHeight;
            if (oldExtent != 0) {
                const double k =
                    (it.isVertical() ? std::abs(W) : std::abs(H)) / static_cast<double>(oldExtent);
                it.linePitch = Round(k * it.linePitch);
                it.fontSize = Round(k * it.fontSize);
            }
        }
    }
    return true;
}

}  // namespace tav
