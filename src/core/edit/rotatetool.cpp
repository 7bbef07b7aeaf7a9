// Rotate tool: pivot, live turn, refusal rule and commit.
#include "edit/rotatetool.h"

#include <cmath>

#include "document/form2.h"
#include "edit/scaletool.h"

namespace tav {

QPoint rotatePivot(const SelBox& box, double z, int ox, int oy) {
    return QPoint(Round(nz(box.right + box.left) / 2 * z + ox),
                  Round(nz(box.bottom + box.top) / 2 * z + oy));
}

double liveRotateDelta(int px, int py, int ax, int ay, int cx, int cy) {
    // The x difference goes first: the angle is measured from the downward y axis.
    const double a0 = std::atan2(double(px - ax), double(py - ay)) * kDegPerRad;
    const double a1 = std::atan2(double(px - cx), double(py - cy)) * kDegPerRad;
    return a1 - a0;
}

int normaliseToolAngle(long long angle) {
    // Values reached by a turn of the tool (-359..718) get exactly the tool's rule (above 359:
    // mod 360; below 0: plus 360); any other stored angle is brought into range the same way.
    long long a = angle % 360;
    if (a < 0) a += 360;
    return static_cast<int>(a);
}

bool isRotatable(const TItemStatus& item) {
    return !(item.kind == kPhoto &&
             (item.width > kMaxRotatableSize || item.height > kMaxRotatableSize));
}

QString rotateRefusalText() {
    return QStringLiteral("幅または高さが") + QString::number(Round(kMaxRotatableSize / 10.0)) +
           QStringLiteral("mmを超える画像は回転できません。");
}

void CommitRotation(TForm2& f) {
    const int turn = Round(f.editor().drag.rotateDelta);
    for (int i = 1; i <= f.list().High(); ++i) {
        TItemStatus& it = f.list().items[i];
        if (!it.selected) continue;
        it.angle = normaliseToolAngle(static_cast<long long>(it.angle) + turn);
    }
}

}  // namespace tav
