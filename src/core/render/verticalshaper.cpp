// HarfBuzz shaping of horizontal and vertical lines over Qt's fonts, drawn as QGlyphRuns.
#include "render/verticalshaper.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "render/fontmap.h"

namespace tav {

namespace {

// Faces tried, after the face itself and its Japanese resolution, for a character it lacks.
const char* const kFallbackFamilies[] = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP",
                                         "IPAexGothic", "DejaVu Sans"};

constexpr int kMaxCachedLines = 4096;
constexpr int kMaxSizedFonts = 64;

hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto* bytes = new QByteArray(static_cast<QRawFont*>(userData)->fontTable(name));
    return hb_blob_create(bytes->constData(), static_cast<unsigned>(bytes->size()),
                          HB_MEMORY_MODE_READONLY, bytes,
                          [](void* p) { delete static_cast<QByteArray*>(p); });
}

// One installed font: its tables for HarfBuzz, its cell metrics and its sized QRawFonts.
struct FontEntry {
    QRawFont raw;  // owned here; HarfBuzz reads its tables through a pointer to it
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_set_t* vertInputs = nullptr;  // glyphs that the `vert` feature replaces
    double upem = 1000;
    double ascent = 800;  // cell metrics in font units (GDI: usWinAscent / usWinDescent)
    double descent = 200;
    QString family;
    QHash<int, QRawFont> sized;        // key: pixel size in 1/64 px
    QHash<unsigned, QRectF> inkBoxes;  // outline bounds per glyph, for a pixel size of 1

    double cell() const { return ascent + descent; }

    explicit FontEntry(const QRawFont& r) : raw(r) {
        family = raw.familyName();
        upem = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
        face = hb_face_create_for_tables(referenceTable, &raw, nullptr);
        hb_face_set_upem(face, static_cast<unsigned>(upem));
        font = hb_font_create(face);
        hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
        hb_ot_font_set_funcs(font);
        readCellMetrics();
        collectVertInputs();
    }
    ~FontEntry() {
        hb_set_destroy(vertInputs);
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    FontEntry(const FontEntry&) = delete;
    FontEntry& operator=(const FontEntry&) = delete;

    void readCellMetrics() {
        const QByteArray os2 = raw.fontTable("OS/2");
        if (os2.size() >= 78) {
            const auto* p = reinterpret_cast<const uchar*>(os2.constData());
            const double a = qFromBigEndian<quint16>(p + 74);
            const double dsc = qFromBigEndian<quint16>(p + 76);
            if (a + dsc > 0) {
                ascent = a;
                descent = dsc;
                return;
            }
        }
        const QByteArray hhea = raw.fontTable("hhea");
        if (hhea.size() >= 8) {
            const auto* p = reinterpret_cast<const uchar*>(hhea.constData());
            const double a = qFromBigEndian<qint16>(p + 4);
            const double dsc = -qFromBigEndian<qint16>(p + 6);
            if (a + dsc > 0) {
                ascent = a;
                descent = dsc;
                return;
            }
        }
        const double px = raw.pixelSize() > 0 ? raw.pixelSize() : 1;
        if (raw.ascent() + raw.descent() > 0) {
            ascent = raw.ascent() * upem / px;
            descent = raw.descent() * upem / px;
        }
    }

    void collectVertInputs() {
        vertInputs = hb_set_create();
        hb_set_t* lookups = hb_set_create();
        const hb_tag_t features[] = {HB_TAG('v', 'e', 'r', 't'), HB_TAG_NONE};
        hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, features, lookups);
        hb_codepoint_t idx = HB_SET_VALUE_INVALID;
        while (hb_set_next(lookups, &idx))
            hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, idx, nullptr, vertInputs,
                                               nullptr, nullptr);
        hb_set_destroy(lookups);
    }

    bool hasChar(char32_t cp) const { return raw.supportsCharacter(static_cast<uint>(cp)); }

    hb_codepoint_t nominal(char32_t cp) const {
        hb_codepoint_t g = 0;
        hb_font_get_nominal_glyph(font, cp, &g);
        return g;
    }

    bool hasVertForm(char32_t cp) const {
        const hb_codepoint_t g = nominal(cp);
        return g != 0 && hb_set_has(vertInputs, g);
    }

    // Bounds of the glyph's outline (control points included) at a pixel size of 1, origin
    // on the baseline, y downwards; empty for a glyph without outline (a space). Outlines
    // scale linearly, so this serves every size.
    QRectF inkBox(unsigned glyph) {
        auto it = inkBoxes.find(glyph);
        if (it != inkBoxes.end()) return *it;
        const double px = raw.pixelSize() > 0 ? raw.pixelSize() : 1;
        const QRectF r = raw.pathForGlyph(glyph).controlPointRect();
        const QRectF unit = r.isEmpty()
                                ? QRectF()
                                : QRectF(r.x() / px, r.y() / px, r.width() / px, r.height() / px);
        return *inkBoxes.insert(glyph, unit);
    }

    const QRawFont& atPixelSize(double px) {
        const int key = std::max(1, static_cast<int>(std::lround(px * 64)));
        auto it = sized.find(key);
        if (it != sized.end()) return *it;
        if (sized.size() >= kMaxSizedFonts) sized.clear();
        QRawFont r = raw;
        r.setPixelSize(key / 64.0);
        return *sized.insert(key, r);
    }
};

enum class Mode { Horizontal, Upright, Rotated };

// One shaped run of a line; lengths are fractions of the cell height of its font, so that
// a piece scales to any cell size by one multiplication.
struct Segment {
    FontEntry* font = nullptr;
    Mode mode = Mode::Horizontal;
    int firstChar = 0;
    int charCount = 0;
    double start = 0;    // along-line position of the segment's start
    double advance = 0;  // along-line extent
    QList<quint32> glyphs;
    std::vector<unsigned> nominal;
    // Glyph origins. Horizontal and Rotated: (x along the line from the segment start,
    // y from the baseline, downwards). Upright: (x from the column axis, y down from the
    // segment start).
    std::vector<QPointF> pos;
    std::vector<bool> shifted;  // Upright glyphs moved towards the upper right (no vert form)
};

struct ShapedLine {
    std::vector<Segment> segments;
    double extent = 0;
    double baseline = 0;         // horizontal: baseline below the cell top
    double rotatedBaseline = 0;  // rotated pieces: baseline offset from the column axis
    // Glyph runs built for the last cell size drawn: per segment the whole run, and for large
    // glyphs the same glyphs as pieces that lie apart (see splitApart).
    double builtCell = -1;
    std::vector<QGlyphRun> runs;
    std::vector<std::vector<QGlyphRun>> pieces;
};

// Glyphs from this pixel size on are filled by Qt's raster engine as outlines instead of being
// taken from its glyph cache; only then is drawing them in pieces worth it.
constexpr double kOutlineFillPx = 64;
// Distance, in pixels, that keeps two pieces from touching a common pixel at any angle: a
// filled shape touches only pixels within a pixel's diagonal (1.42) of it.
constexpr double kPieceGap = 4;

// The glyphs of a run in groups whose ink boxes lie at least kPieceGap apart, each group in
// the run's order. Filling the groups one by one touches every pixel exactly as filling the
// whole run does (no pixel is touched by two groups), but Qt's rasterizer, which works through
// a run's whole outline once per band of rows and splits bands until their cells fit its
// small pool, then handles small outlines instead of one that spans the line.
std::vector<QGlyphRun> splitApart(FontEntry& font, const QRawFont& sized, double pixelSize,
                                  const QList<quint32>& glyphs, const QList<QPointF>& pts) {
    struct Group {
        QRectF box;
        std::vector<int> members;
    };
    std::vector<Group> groups;
    const double half = kPieceGap / 2;
    for (int i = 0; i < glyphs.size(); ++i) {
        const QRectF unit = font.inkBox(glyphs[i]);
        if (unit.isEmpty()) continue;  // no ink: nothing to draw
        const QRectF box =
            QRectF(pts[i].x() + unit.x() * pixelSize, pts[i].y() + unit.y() * pixelSize,
                   unit.width() * pixelSize, unit.height() * pixelSize)
                .adjusted(-half, -half, half, half);
        int into = -1;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].members.empty() || !groups[g].box.intersects(box)) continue;
            if (into < 0) {
                into = static_cast<int>(g);
                continue;
            }
            Group& target = groups[static_cast<size_t>(into)];
            target.box |= groups[g].box;
            target.members.insert(target.members.end(), groups[g].members.begin(),
                                  groups[g].members.end());
            groups[g].members.clear();
        }
        if (into < 0) {
            groups.push_back({box, {i}});
        } else {
            Group& target = groups[static_cast<size_t>(into)];
            target.box |= box;
            target.members.push_back(i);
        }
    }
    std::vector<QGlyphRun> out;
    for (Group& g : groups) {
        if (g.members.empty()) continue;
        std::sort(g.members.begin(), g.members.end());
        QList<quint32> ids;
        QList<QPointF> at;
        ids.reserve(static_cast<qsizetype>(g.members.size()));
        at.reserve(static_cast<qsizetype>(g.members.size()));
        for (int m : g.members) {
            ids.push_back(glyphs[m]);
            at.push_back(pts[m]);
        }
        QGlyphRun run;
        run.setRawFont(sized);
        run.setGlyphIndexes(ids);
        run.setPositions(at);
        out.push_back(std::move(run));
    }
    return out;
}

struct FaceChain {
    std::vector<FontEntry*> fonts;  // primary first; never empty
};

QString fontKey(const QRawFont& r) {
    return r.familyName().toLower() + QLatin1Char('|') + r.styleName().toLower() +
           QLatin1Char('|') + QString::number(int(r.weight())) + QLatin1Char('|') +
           QString::number(int(r.style()));
}

bool joinsPrevious(char32_t cp) {
    if (cp == 0x200D || cp == 0x200C) return true;  // joiners
    if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
    const int cat = u_charType(static_cast<UChar32>(cp));
    return cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_COMBINING_SPACING_MARK;
}

bool isSmallKana(char32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
            return true;
        default:
            return c >= 0x31F0 && c <= 0x31FF;
    }
}

bool isCommaOrStop(char32_t c) {
    return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E;
}

// Upper-right move, in em, of an upright character that the face gives no vert form.
QPointF uprightShift(char32_t c) {
    if (isCommaOrStop(c)) return {0.6, -0.6};
    if (isSmallKana(c)) return {0.1, -0.1};
    return {0, 0};
}

bool isWideForVertical(char32_t cp) {
    const int w = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH);
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH || w == U_EA_AMBIGUOUS;
}

// Whether a character stands upright in a vertical line set in font f.
bool standsUpright(char32_t cp, const FontEntry& f) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_VERTICAL_ORIENTATION)) {
        case U_VO_UPRIGHT:
        case U_VO_TRANSFORMED_UPRIGHT:
            return true;
        case U_VO_TRANSFORMED_ROTATED:
            return f.hasVertForm(cp);
        default:  // rotated: wide dashes and ellipses still take the face's vertical form
            return isWideForVertical(cp) && f.hasVertForm(cp);
    }
}

struct CodePoint {
    char32_t cp;
    int index;  // UTF-16 index
    int length;
};

std::vector<CodePoint> codePoints(const QString& s) {
    std::vector<CodePoint> out;
    out.reserve(static_cast<size_t>(s.size()));
    for (int i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.push_back({QChar::surrogateToUcs4(c, s.at(i + 1)), i, 2});
            i += 2;
        } else {
            out.push_back({c.unicode(), i, 1});
            ++i;
        }
    }
    return out;
}

}  // namespace

struct TextShaper::Impl {
    QHash<QString, FontEntry*> fontsByKey;
    std::vector<std::unique_ptr<FontEntry>> fonts;
    QHash<QString, FaceChain> chains;
    QHash<QString, ShapedLine> lines;
    hb_buffer_t* buffer = nullptr;
    bool inPieces = true;

    Impl() { buffer = hb_buffer_create(); }
    ~Impl() {
        clear();
        hb_buffer_destroy(buffer);
    }

    void clear() {
        lines.clear();
        chains.clear();
        fontsByKey.clear();
        fonts.clear();
    }

    FontEntry* entryFor(const QRawFont& r) {
        if (!r.isValid()) return nullptr;
        const QString key = fontKey(r);
        auto it = fontsByKey.find(key);
        if (it != fontsByKey.end()) return *it;
        fonts.push_back(std::make_unique<FontEntry>(r));
        FontEntry* e = fonts.back().get();
        fontsByKey.insert(key, e);
        return e;
    }

    static QRawFont rawFor(const QString& family, QFontDatabase::WritingSystem ws) {
        QFont f(family);
        f.setPixelSize(100);
        f.setWeight(QFont::Normal);
        f.setStyle(QFont::StyleNormal);
        return QRawFont::fromFont(f, ws);
    }

    FaceChain& chainFor(const QString& fontName) {
        const QString face = faceOfFontName(fontName);
        auto it = chains.find(face);
        if (it != chains.end()) return *it;
        installFontSubstitutions();
        FaceChain chain;
        auto add = [&chain](FontEntry* e) {
            if (e && std::find(chain.fonts.begin(), chain.fonts.end(), e) == chain.fonts.end())
                chain.fonts.push_back(e);
        };
        add(entryFor(rawFor(face, QFontDatabase::Any)));
        add(entryFor(rawFor(face, QFontDatabase::Japanese)));
        for (const QString& sub : QFont::substitutes(face))
            if (QFontDatabase::hasFamily(sub)) add(entryFor(rawFor(sub, QFontDatabase::Any)));
        for (const char* fb : kFallbackFamilies) {
            const QString name = QString::fromLatin1(fb);
            if (QFontDatabase::hasFamily(name)) add(entryFor(rawFor(name, QFontDatabase::Any)));
        }
        if (chain.fonts.empty()) add(entryFor(rawFor(QString(), QFontDatabase::Any)));
        return *chains.insert(face, chain);
    }

    ShapedLine& shaped(const QString& fontName, bool vertical, const QString& text) {
        const QString face = faceOfFontName(fontName);
        QString key;
        key.reserve(face.size() + text.size() + 2);
        key += face;
        key += QChar(vertical ? 0x1E : 0x1F);
        key += text;
        auto it = lines.find(key);
        if (it != lines.end()) return *it;
        if (lines.size() >= kMaxCachedLines) lines.clear();
        return *lines.insert(key, shape(chainFor(fontName), vertical, text));
    }

    ShapedLine shape(const FaceChain& chain, bool vertical, const QString& text) {
        ShapedLine out;
        if (chain.fonts.empty() || text.isEmpty()) return out;
        FontEntry* primary = chain.fonts.front();
        out.baseline = primary->ascent / primary->cell();
        out.rotatedBaseline = (primary->ascent - primary->descent) / 2 / primary->cell();

        // Choose font and setting per character, then group equal neighbours into runs.
        const std::vector<CodePoint> cps = codePoints(text);
        struct Choice {
            FontEntry* font;
            Mode mode;
        };
        std::vector<Choice> choice(cps.size());
        for (size_t i = 0; i < cps.size(); ++i) {
            const char32_t cp = cps[i].cp;
            if (i > 0 && joinsPrevious(cp)) {
                choice[i] = choice[i - 1];
                continue;
            }
            FontEntry* f = nullptr;
            for (FontEntry* e : chain.fonts) {
                if (e->hasChar(cp)) {
                    f = e;
                    break;
                }
            }
            if (!f) f = primary;
            Mode m = Mode::Horizontal;
            if (vertical) m = standsUpright(cp, *f) ? Mode::Upright : Mode::Rotated;
            choice[i] = {f, m};
        }

        double pen = 0;
        size_t i = 0;
        while (i < cps.size()) {
            size_t j = i + 1;
            while (j < cps.size() && choice[j].font == choice[i].font &&
                   choice[j].mode == choice[i].mode)
                ++j;
            const int first = cps[i].index;
            const int last = cps[j - 1].index + cps[j - 1].length;
            Segment seg = shapeRun(*choice[i].font, choice[i].mode, text, first, last - first);
            seg.start = pen;
            pen += seg.advance;
            out.segments.push_back(std::move(seg));
            i = j;
        }
        out.extent = pen;
        return out;
    }

    Segment shapeRun(FontEntry& f, Mode mode, const QString& text, int first, int count) {
        Segment seg;
        seg.font = &f;
        seg.mode = mode;
        seg.firstChar = first;
        seg.charCount = count;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                            static_cast<int>(text.size()), static_cast<unsigned>(first), count);
        hb_buffer_set_direction(buffer,
                                mode == Mode::Upright ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(f.font, buffer, nullptr, 0);

        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
        const hb_glyph_position_t* gp = hb_buffer_get_glyph_positions(buffer, &n);
        const double cell = f.cell();
        seg.glyphs.reserve(n);
        seg.pos.reserve(n);
        double pen = 0;  // font units along the line
        for (unsigned g = 0; g < n; ++g) {
            seg.glyphs.push_back(info[g].codepoint);
            const int cl = static_cast<int>(info[g].cluster);
            char32_t cp = text.at(cl).unicode();
            if (text.at(cl).isHighSurrogate() && cl + 1 < text.size())
                cp = QChar::surrogateToUcs4(text.at(cl), text.at(cl + 1));
            seg.nominal.push_back(f.nominal(cp));
            if (mode == Mode::Upright) {
                // HarfBuzz positions are y-up and point at the glyph's horizontal origin.
                QPointF p((gp[g].x_offset) / cell, (pen - gp[g].y_offset) / cell);
                const bool noVert = info[g].codepoint == seg.nominal.back() && !f.hasVertForm(cp);
                const QPointF shift = noVert ? uprightShift(cp) : QPointF();
                seg.shifted.push_back(!shift.isNull());
                p += shift * (f.upem / cell);
                seg.pos.push_back(p);
                pen -= gp[g].y_advance;
            } else {
                seg.pos.push_back(QPointF((pen + gp[g].x_offset) / cell, -gp[g].y_offset / cell));
                seg.shifted.push_back(false);
                pen += gp[g].x_advance;
            }
        }
        seg.advance = pen / cell;
        return seg;
    }

    void buildRuns(ShapedLine& line, double cellPx) {
        line.runs.clear();
        line.pieces.clear();
        line.builtCell = cellPx;
        for (const Segment& seg : line.segments) {
            QGlyphRun run;
            const double pixelSize = cellPx * seg.font->upem / seg.font->cell();
            const QRawFont& sized = seg.font->atPixelSize(pixelSize);
            run.setRawFont(sized);
            run.setGlyphIndexes(seg.glyphs);
            QList<QPointF> pts;
            pts.reserve(static_cast<qsizetype>(seg.pos.size()));
            for (const QPointF& p : seg.pos) {
                switch (seg.mode) {
                    case Mode::Horizontal:
                        pts.push_back(QPointF((seg.start + p.x()) * cellPx,
                                              (line.baseline + p.y()) * cellPx));
                        break;
                    case Mode::Upright:
                        pts.push_back(
                            QPointF(-cellPx / 2 + p.x() * cellPx, (seg.start + p.y()) * cellPx));
                        break;
                    case Mode::Rotated:  // in the frame turned 90° about the segment start
                        pts.push_back(
                            QPointF(p.x() * cellPx, (line.rotatedBaseline + p.y()) * cellPx));
                        break;
                }
            }
            run.setPositions(pts);
            line.runs.push_back(run);
            line.pieces.push_back(pixelSize >= kOutlineFillPx
                                      ? splitApart(*seg.font, sized, pixelSize, seg.glyphs, pts)
                                      : std::vector<QGlyphRun>());
        }
    }
};

TextShaper& TextShaper::instance() {
    static TextShaper* shaper = [] {
        auto* s = new TextShaper;
        // Fonts must be released while the application (and its font database) still exists.
        qAddPostRoutine([] { TextShaper::instance().clear(); });
        return s;
    }();
    return *shaper;
}

TextShaper::TextShaper() : d(std::make_unique<Impl>()) {}
TextShaper::~TextShaper() = default;

void TextShaper::setDrawInPieces(bool on) {
    d->inPieces = on;
}

void TextShaper::clear() {
    d->clear();
}

double TextShaper::lineExtent(const QString& fontName, bool vertical, const QString& line,
                              double cellPx) {
    if (line.isEmpty()) return 0;
    return d->shaped(fontName, vertical, line).extent * cellPx;
}

double TextShaper::pixelSizeForCell(const QString& fontName, double cellPx) {
    const FaceChain& chain = d->chainFor(fontName);
    if (chain.fonts.empty()) return cellPx;
    const FontEntry* f = chain.fonts.front();
    return cellPx * f->upem / f->cell();
}

void TextShaper::drawLine(QPainter& painter, const QString& fontName, bool vertical,
                          const QString& line, double cellPx, QPointF ref, double angleDeg,
                          const QColor& color) {
    if (line.isEmpty() || !(cellPx > 0) || cellPx > 65536) return;
    ShapedLine& shaped = d->shaped(fontName, vertical, line);
    if (shaped.builtCell != cellPx) d->buildRuns(shaped, cellPx);

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(color);
    painter.translate(ref);
    if (angleDeg != 0) painter.rotate(-angleDeg);
    // Pieces keep their distance only where the target does not shrink the drawing.
    const bool inPieces =
        d->inPieces && std::sqrt(std::abs(painter.deviceTransform().determinant())) >= 0.999;
    auto draw = [&](size_t s) {
        if (inPieces && !shaped.pieces[s].empty()) {
            for (const QGlyphRun& piece : shaped.pieces[s]) painter.drawGlyphRun(QPointF(), piece);
        } else {
            painter.drawGlyphRun(QPointF(), shaped.runs[s]);
        }
    };
    for (size_t s = 0; s < shaped.segments.size(); ++s) {
        const Segment& seg = shaped.segments[s];
        if (seg.mode == Mode::Rotated) {
            painter.save();
            painter.translate(-cellPx / 2, seg.start * cellPx);
            painter.rotate(90);
            draw(s);
            painter.restore();
        } else {
            draw(s);
        }
    }
    painter.restore();
}

std::vector<ShapedPiece> TextShaper::inspectLine(const QString& fontName, bool vertical,
                                                 const QString& line) {
    std::vector<ShapedPiece> out;
    const ShapedLine& shaped = d->shaped(fontName, vertical, line);
    for (const Segment& seg : shaped.segments) {
        ShapedPiece p;
        p.family = seg.font->family;
        p.firstChar = seg.firstChar;
        p.charCount = seg.charCount;
        p.glyphs.assign(seg.glyphs.begin(), seg.glyphs.end());
        p.nominal = seg.nominal;
        switch (seg.mode) {
            case Mode::Horizontal:
                p.setting = GlyphSetting::Horizontal;
                break;
            case Mode::Rotated:
                p.setting = GlyphSetting::Rotated;
                break;
            case Mode::Upright: {
                bool any = false;
                for (bool b : seg.shifted) any = any || b;
                p.setting = any ? GlyphSetting::UprightShifted : GlyphSetting::Upright;
                break;
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace tav
