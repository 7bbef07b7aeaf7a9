#pragma once
// Shaping and drawing of one line of text in horizontal or vertical Japanese writing.
//
// Lines are shaped with HarfBuzz over the tables of the QRawFont that Qt resolves for the
// face, and drawn as QGlyphRuns. Vertical lines are shaped top to bottom (HB_DIRECTION_TTB),
// which applies the font's `vert` forms (、。 in the upper right, brackets, ー and dashes
// turned, small kana moved); characters whose vertical orientation is sideways (Latin, other
// half-width characters, and Tr characters the font has no `vert` form for) are shaped left to
// right and turned 90° clockwise. A character the face lacks is taken from the next font of a
// fallback chain of Japanese faces.
//
// Sizes follow the GDI convention: the cell height (ascent + descent of the face) is the size
// asked for, so the pixel size of the face is cell × unitsPerEm / (ascent + descent).
//
// Shaped lines, faces and sized fonts are cached; the cache belongs to the user-interface
// thread (all drawing runs there) and is released when the application object goes away.

#include <QColor>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace tav {

// How one character of a vertical line is set (for inspection by tests and tools).
enum class GlyphSetting {
    Horizontal,      // horizontal writing
    Upright,         // vertical writing, upright, shaped top to bottom (vert forms applied)
    UprightShifted,  // upright without a vert form, moved towards the upper right
    Rotated,         // vertical writing, turned 90° clockwise
};

// One shaped piece of a line, as inspected by tests.
struct ShapedPiece {
    QString family;  // installed family that draws it
    GlyphSetting setting = GlyphSetting::Horizontal;
    int firstChar = 0;              // UTF-16 index of its first character in the line
    int charCount = 0;              // UTF-16 length
    std::vector<unsigned> glyphs;   // glyph ids (after vert substitution)
    std::vector<unsigned> nominal;  // the faces' plain glyph ids of the same characters
};

class TextShaper {
  public:
    // The shaper of the user-interface thread.
    static TextShaper& instance();

    // Along-line extent in pixels of `line` in the face of `fontName` ("@" ignored) with a
    // character cell of cellPx pixels: the line's width in horizontal writing, the column's
    // length in vertical writing.
    double lineExtent(const QString& fontName, bool vertical, const QString& line, double cellPx);

    // Draws `line` with a cell of cellPx pixels in `color`. ref is the line's reference point
    // in device pixels: the top-left corner of the line's cell in horizontal writing, the
    // top-right corner of the column in vertical writing (the column then runs down from it,
    // cellPx wide). The line is turned counter-clockwise by angleDeg about ref, as a GDI font
    // with that escapement would be.
    void drawLine(QPainter& painter, const QString& fontName, bool vertical, const QString& line,
                  double cellPx, QPointF ref, double angleDeg, const QColor& color);

    // The pieces a line is shaped into (tests and diagnostics).
    std::vector<ShapedPiece> inspectLine(const QString& fontName, bool vertical,
                                         const QString& line);

    // Pixel size of the primary face of fontName for a cell of cellPx pixels.
    double pixelSizeForCell(const QString& fontName, double cellPx);

    // Whether large glyphs of a run are drawn in pieces that lie apart (on by default). The
    // pixels are the same either way; pieces are much faster for Qt's rasterizer, which fills
    // glyphs from 64 pixels on as outlines. Off only to compare the two in tests.
    void setDrawInPieces(bool on);

    // Drops every cached font and shaped line.
    void clear();

    ~TextShaper();
    struct Impl;

  private:
    TextShaper();
    std::unique_ptr<Impl> d;
};

}  // namespace tav
