#pragma once
// The rotate tool: the pivot at the selection box's centre, the live turn of a drag around it,
// the refusal for photos too big to turn, and the commit of the turn on release.

#include <QPoint>
#include <QString>

#include "edit/dragstate.h"

namespace tav {

class TForm2;
struct TItemStatus;

// Degrees per radian as the turn computation uses it.
constexpr double kDegPerRad = 57.29577951308232;

// Pivot of the rotate tool in paint-box pixels: the centre of the selection box (units) at
// scale z (pixels per unit) with the page origin (ox, oy) added.
QPoint rotatePivot(const SelBox& box, double z, int ox, int oy);

// Live turn in degrees of a drag that went down at (ax, ay) and now stands at (cx, cy) around
// the pivot (px, py), all pixels relative to the page origin: the change of the pointer's
// direction seen from the pivot, not unwrapped (between -360 and 360). With y downwards a
// clockwise movement gives a negative turn, matching the counter-clockwise angle convention.
double liveRotateDelta(int px, int py, int ax, int ay, int cx, int cy);

// An angle in whole degrees brought into 0..359.
int normaliseToolAngle(long long angle);

// False for a photo whose width or height exceeds kMaxRotatableSize units: it may not be turned.
bool isRotatable(const TItemStatus& item);
// The message that refuses to turn such a photo.
QString rotateRefusalText();

// Commit of the rotate tool on release: every selected item's angle grows by the rounded live
// turn f.editor().drag.rotateDelta and is kept in 0..359; centres stay. No undo snapshot is taken.
void CommitRotation(TForm2& f);

}  // namespace tav
