#pragma once
// Text items: cutting texts into lines, the full-width conversion of vertical writing, the
// font list, the point and box turning helpers shared with hit testing, and the layout that
// places and draws a text item's lines on any drawing target (and sizes its box).
//
// Lengths of items are units (0.1 mm); everything drawn is in target pixels. A target is
// described to the layout only by its scale and origin, so one routine serves the screen, the
// navigator thumbnail, the print preview and the print page bitmap.

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "document/itemstatus.h"
#include "tavdef.h"

class QPainter;

namespace tav {

// Cuts the first line off `rest`: p = 1-based position of `delimiter` in rest (0 if absent);
// with p > 0 the line is the first p − 1 characters and rest keeps what follows the delimiter,
// otherwise the line is all of rest and rest becomes empty.
void GetWriteText(QString& rest, const QString& delimiter, QString& line);

// The lines of a text item: cut at CR LF while anything is left. A trailing line break gives
// no empty last line; empty lines in between stay; an empty text gives no lines.
QStringList splitTextLines(const QString& text);

// `text` with the 62 half-width characters 0-9, a-z, A-Z replaced by their full-width forms
// (０-９, ａ-ｚ, Ａ-Ｚ), for vertical writing; every other character, the half-width space
// included, is left as it is.
QString ENumToJNum(const QString& text);

// Fills `list` with the face names of the installed fonts (at most 32 characters each):
// allFaces takes every face the enumeration reports, "@" twins of Japanese faces included;
// otherwise only outline faces whose name does not begin with "@". With sorted set the list
// is sorted without repeats (case-insensitive, "@" names first, as the system's sorted string
// list orders them); otherwise it keeps the enumeration order.
void GetTrueType(QStringList& list, bool sorted, bool allFaces);

// The point (x, y) turned by `a` radians about (cx, cy), rounded:
// x' = Round(cx + (x − cx) cos a + (y − cy) sin a), y' = Round(cy + (y − cy) cos a − (x − cx) sin
// a). With y downwards a positive angle turns counter-clockwise on the screen.
QPoint RotatePoint(double x, double y, double cx, double cy, double a);

// The four corners of a box on a target: centre (centerX × scale + originX,
// centerY × scale + originY), corners (±width/2, ±height/2) × scale from it, turned by `angle`
// radians as RotatePoint does and rounded. Order: top-left, top-right, bottom-left,
// bottom-right of the unturned box. Width and height in the units that `scale` converts.
std::array<QPoint, 4> BoxCorners(double width, double height, double centerX, double centerY,
                                 double angle, double scale, int originX, int originY);

// What the text layout needs to know of a drawing target: its scales (pixels per unit) and
// the page origin in target pixels.
struct TextTargetGeometry {
    double scaleX = 1;
    double scaleY = 1;
    int originX = 0;
    int originY = 0;
    int ToPxX(double units) const { return Round(scaleX * units); }
    int ToPxY(double units) const { return Round(scaleY * units); }
};

// Grey of the bars that stand for lines too small to draw (0x808080).
constexpr std::uint32_t kTextBarColor = 0x00808080;

// Largest cell, in pixels, that is drawn with letters; a larger one (only reachable with
// absurd sizes from a damaged file) is laid out and sized but not drawn.
constexpr int kMaxDrawnCellPx = 16384;

// How a text item was drawn by LayoutAndDrawText.
enum class TextDrawing { Letters, Bars };

// Lays out and draws text item `item` on a screen-like target (screen, navigator thumbnail,
// print preview). The box is recomputed from the text: the along-line extent is the widest
// line measured with a cell of `fontSize` pixels (so in units), the across-line extent
// fontSize + (lines − 1) × linePitch, and `lineCount` the number of lines; these are written
// back when the cell on the target is at least 2 pixels. Below that, grey bars mark the lines
// and the item is left exactly as it was.
TextDrawing LayoutAndDrawText(QPainter& painter, const TextTargetGeometry& target,
                              TItemStatus& item);

// Draws text item `item` into its stored box, as the print page bitmap needs: nothing is
// measured for the box and nothing is written back; the cell is the stored across-line extent
// less the line spacing of the further lines.
void DrawTextFixedBox(QPainter& painter, const TextTargetGeometry& target, const TItemStatus& item);

}  // namespace tav
