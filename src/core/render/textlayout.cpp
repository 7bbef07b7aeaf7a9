// Text item layout (horizontal and vertical writing), line cutting, full-width conversion,
// font list and the turning helpers.
#include "render/textlayout.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/fontmap.h"
#include "render/verticalshaper.h"

namespace tav {

void GetWriteText(QString& rest, const QString& delimiter, QString& line) {
    const int p = delimiter.isEmpty() ? 0 : static_cast<int>(rest.indexOf(delimiter)) + 1;
    if (p > 0) {
        line = rest.left(p - 1);
        rest = rest.mid(p - 1 + delimiter.size());
    } else {
        line = rest;
        rest.clear();
    }
}

QStringList splitTextLines(const QString& text) {
    static const QString crlf = QStringLiteral("\r\n");
    QStringList lines;
    QString rest = text;
    QString line;
    while (!rest.isEmpty()) {
        GetWriteText(rest, crlf, line);
        lines << line;
    }
    return lines;
}

QString ENumToJNum(const QString& text) {
    // Position for position: the half-width character and its full-width form.
    static constexpr char16_t kHalf[] =
        u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char16_t kFull[] =
        u"０１２３４５６７８９ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"
        u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
    static_assert(std::size(kHalf) == 63 && std::size(kFull) == 63);
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x80) continue;
        for (int k = 0; k < 62; ++k) {
            if (kHalf[k] == u) {
                c = QChar(kFull[k]);
                break;
            }
        }
    }
    return out;
}

void GetTrueType(QStringList& list, bool sorted, bool allFaces) {
    QStringList faces = enumerateFontFaces(allFaces);
    for (QString& f : faces) f.truncate(32);
    if (!sorted) {
        list = faces;
        return;
    }
    auto less = [](const QString& a, const QString& b) {
        const bool atA = a.startsWith(QLatin1Char('@'));
        const bool atB = b.startsWith(QLatin1Char('@'));
        if (atA != atB) return atA;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(faces.begin(), faces.end(), less);
    list.clear();
    for (const QString& f : faces)
        if (list.isEmpty() || list.last().compare(f, Qt::CaseInsensitive) != 0) list << f;
}

QPoint RotatePoint(double x, double y, double cx, double cy, double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    return QPoint(Round(cx + (x - cx) * c + (y - cy) * s), Round(cy + (y - cy) * c - (x - cx) * s));
}

std::array<QPoint, 4> BoxCorners(double width, double height, double centerX, double centerY,
                                 double angle, double scale, int originX, int originY) {
    const double cx = centerX * scale + originX;
    const double cy = centerY * scale + originY;
    const double hw = width / 2 * scale;
    const double hh = height / 2 * scale;
    return {
        RotatePoint(cx - hw, cy - hh, cx, cy, angle), RotatePoint(cx + hw, cy - hh, cx, cy, angle),
        RotatePoint(cx - hw, cy + hh, cx, cy, angle), RotatePoint(cx + hw, cy + hh, cx, cy, angle)};
}

namespace {

// Saturates a 64-bit intermediate to the int range (item fields from files may be extreme).
int saturate(long long v) {
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483648LL) return -2147483647 - 1;
    return static_cast<int>(v);
}

// A COLORREF (0x00BBGGRR; palette flags of the high byte ignored) as a QColor.
QColor textColor(std::uint32_t ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

constexpr double kDegree = std::numbers::pi / 180.0;

enum class Placement { Head, Centre, Tail };

Placement placementOf(int align, bool vertical) {
    if (align == kAlignCentre) return Placement::Centre;
    if (align == (vertical ? kAlignEndV : kAlignEndH)) return Placement::Tail;
    return Placement::Head;
}

// Where the lines of a text block go, in target pixels: the first line's cell starts at
// (left, top) — for vertical writing `left` is the first column's right edge — the block is
// W × H pixels along the first line, and every line is turned about `centre`.
struct LineBlock {
    double left = 0;
    double top = 0;
    int W = 0;
    int H = 0;
    int cell = 0;
    QPointF centre;
};

// Places and draws every line of `lines` as one block; the same for every target.
void drawLines(QPainter& painter, const TextTargetGeometry& t, const TItemStatus& item,
               const QStringList& lines, const LineBlock& b) {
    TextShaper& shaper = TextShaper::instance();
    const bool vertical = item.isVertical();
    const Placement place = placementOf(item.align, vertical);
    const double a = item.angle * kDegree;
    const QColor color = textColor(item.color);
    for (int k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        const int lw = Round(shaper.lineExtent(item.fontName, vertical, line, b.cell));
        double x = 0;
        double y = 0;
        if (!vertical) {
            switch (place) {
                case Placement::Head:
                    x = b.left;
                    break;
                case Placement::Centre:
                    x = b.left + (double(b.W) - lw) / 2.0;
                    break;
                case Placement::Tail:
                    x = b.left + b.W - lw;
                    break;
            }
            y = b.top + t.ToPxY(double(k) * item.linePitch);
        } else {
            switch (place) {
                case Placement::Head:
                    y = Round(b.top);
                    break;
                case Placement::Centre:
                    y = b.top + (double(b.H) - lw) / 2.0;
                    break;
                case Placement::Tail:
                    y = Round(b.top + b.H - lw);
                    break;
            }
            x = b.left - t.ToPxX(double(k) * item.linePitch);
        }
        const QPoint at = RotatePoint(x, y, b.centre.x(), b.centre.y(), a);
        shaper.drawLine(painter, item.fontName, vertical, line, b.cell, QPointF(at), item.angle,
                        color);
    }
}

// An odd rounded value raised by one.
long long evenUp(double v) {
    const long long r = Round(v);
    return (r % 2 != 0) ? r + 1 : r;
}

// Keeps an axis-parallel bar's edges within a range QPainter handles; every target is far
// smaller, so the visible part is unchanged.
int clampEdge(long long v) {
    constexpr long long kLimit = 1 << 24;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Grey bars in place of lines whose cell is below 2 pixels: one bar per line, cell-thick,
// stacked from the first line's cell outwards (downwards in horizontal writing, leftwards in
// vertical writing), turned with the item about its centre.
void drawLineBars(QPainter& painter, const TItemStatus& item, int lineCount, const LineBlock& b) {
    const long long A = evenUp(b.left);
    const long long T = evenUp(b.top);
    const long long W = evenUp(b.W);
    const long long H = evenUp(b.H);
    const bool vertical = item.isVertical();
    const double a = item.angle * kDegree;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(textColor(kTextBarColor));
    for (int k = 0; k < lineCount; ++k) {
        // The bar covers [x1, x2) × [y1, y2).
        const long long x1 = vertical ? A - (k + 1) * W : A;
        const long long x2 = vertical ? A - k * W : A + W;
        const long long y1 = vertical ? T : T + k * H;
        const long long y2 = vertical ? T + H : T + (k + 1) * H;
        if (x2 <= x1 || y2 <= y1) continue;
        if (item.angle == 0) {
            const int l = clampEdge(x1), r = clampEdge(x2), tp = clampEdge(y1), bt = clampEdge(y2);
            if (r > l && bt > tp) painter.fillRect(QRect(l, tp, r - l, bt - tp), painter.brush());
            continue;
        }
        const double cx = b.centre.x(), cy = b.centre.y();
        const double dx1 = double(x1), dx2 = double(x2), dy1 = double(y1), dy2 = double(y2);
        const QPolygon poly({RotatePoint(dx1, dy1, cx, cy, a), RotatePoint(dx2, dy1, cx, cy, a),
                             RotatePoint(dx2, dy2, cx, cy, a), RotatePoint(dx1, dy2, cx, cy, a)});
        painter.drawPolygon(poly);
    }
    painter.restore();
}

}  // namespace

TextDrawing LayoutAndDrawText(QPainter& painter, const TextTargetGeometry& t, TItemStatus& item) {
    QStringList lines = splitTextLines(item.text);
    const int savedWidth = item.width, savedHeight = item.height;
    const int savedCenterX = item.centerX, savedCenterY = item.centerY;
    const int savedPitch = item.linePitch, savedSize = item.fontSize;

    const bool vertical = item.isVertical();
    if (vertical)
        for (QString& l : lines) l = ENumToJNum(l);

    // Move to the first line, with the line count of the previous drawing.
    const long long shift =
        (static_cast<long long>(item.lineCount) - 1) *
        (item.fontSize / 2 + (static_cast<long long>(item.linePitch) - item.fontSize) / 2);
    if (vertical)
        item.centerX = saturate(item.centerX + shift);
    else
        item.centerY = saturate(item.centerY - shift);
    if (vertical)
        item.width = item.fontSize;
    else
        item.height = item.fontSize;

    // Measure with a cell of fontSize pixels: the widest line is then in units.
    TextShaper& shaper = TextShaper::instance();
    int widest = 0;
    for (const QString& l : lines)
        widest =
            std::max(widest, Round(shaper.lineExtent(item.fontName, vertical, l, item.fontSize)));
    if (vertical)
        item.height = widest;
    else
        item.width = widest;

    LineBlock b;
    const int X = t.ToPxX(item.centerX), Y = t.ToPxY(item.centerY);
    b.W = t.ToPxX(item.width);
    b.H = t.ToPxY(item.height);
    b.top = double(t.originY) + Y - b.H / 2.0;
    b.left = double(t.originX) + X - b.W / 2.0;
    b.cell = vertical ? b.W : b.H;
    if (vertical) b.left += b.W;
    b.centre = QPointF(double(t.originX) + t.ToPxX(savedCenterX),
                       double(t.originY) + t.ToPxY(savedCenterY));

    if (b.cell >= 2) {
        if (b.cell <= kMaxDrawnCellPx) drawLines(painter, t, item, lines, b);
        const int n = static_cast<int>(lines.size());
        if (n > 0) {
            const int across =
                saturate(item.fontSize + static_cast<long long>(n - 1) * item.linePitch);
            if (vertical)
                item.width = across;
            else
                item.height = across;
        }
        item.lineCount = n;
        item.centerX = savedCenterX;
        item.centerY = savedCenterY;
        return TextDrawing::Letters;
    }

    drawLineBars(painter, item, static_cast<int>(lines.size()), b);
    item.width = savedWidth;
    item.height = savedHeight;
    item.centerX = savedCenterX;
    item.centerY = savedCenterY;
    item.linePitch = savedPitch;
    item.fontSize = savedSize;
    return TextDrawing::Bars;
}

void DrawTextFixedBox(QPainter& painter, const TextTargetGeometry& t, const TItemStatus& item) {
    QStringList lines = splitTextLines(item.text);
    const bool vertical = item.isVertical();
    if (vertical)
        for (QString& l : lines) l = ENumToJNum(l);
    const double further = double(item.linePitch) * (double(item.lineCount) - 1);
    LineBlock b;
    b.cell = vertical ? t.ToPxX(item.width - further) : t.ToPxY(item.height - further);
    b.W = t.ToPxX(item.width);
    b.H = t.ToPxY(item.height);
    const int X = t.ToPxX(item.centerX), Y = t.ToPxY(item.centerY);
    b.top = double(t.originY) + Y - b.H / 2.0;
    b.left = double(t.originX) + X - b.W / 2.0;
    if (vertical) b.left += b.W;
    b.centre = QPointF(double(t.originX) + X, double(t.originY) + Y);
    if (b.cell < 1 || b.cell > kMaxDrawnCellPx) return;
    drawLines(painter, t, item, lines, b);
}

}  // namespace tav
