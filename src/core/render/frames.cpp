// Page background, guide grids and page frames of the eight book types.
//
// Everything here draws through the target layer (origin, extents, ToPxX/ToPxY), so the same
// routines serve the screen, the navigator thumbnail and the print preview. Lengths in the
// tables are units (0.1 mm); sx/sy convert them to target pixels.
#include <algorithm>
#include <cstring>
#include <utility>

#include "book/booktype.h"
#include "imaging/parallel.h"
#include "render/pagerenderer.h"

namespace tav {

namespace {
const QString kGrand = QStringLiteral("Grand");
const QString kExtra = QStringLiteral("Extra");
const QString kExtraGrand = QStringLiteral("Extra GRAND");
const QString kBasic = QStringLiteral("Basic");
const QString kPicS = QStringLiteral("ピクノート S");
const QString kPicM = QStringLiteral("ピクノート M");
const QString kPicL = QStringLiteral("ピクノート L");

// Book types with a frame and guide routine, in the order the frame dispatch compares them.
bool isKnownType(const QString& name) {
    for (const QString* n :
         {&kGrand, &kPetit, &kExtra, &kExtraGrand, &kBasic, &kPicS, &kPicM, &kPicL})
        if (name == *n) return true;
    return false;
}

// Binding greys under the fold (COLORREF).
constexpr std::uint32_t kBind0 = 0x00F2F2F2;
constexpr std::uint32_t kBind1 = 0x00CCCCCC;
constexpr std::uint32_t kBind2 = 0x00DBDBDB;
constexpr std::uint32_t kBind3 = 0x00C2C2C2;
constexpr std::uint32_t kBind4 = 0x00A9A9A9;
constexpr std::uint32_t kBind5 = 0x00909090;
constexpr std::uint32_t kBind6 = 0x00666666;
}  // namespace

// Per-pass geometry of the page area on one target.
struct PageRenderer::FrameGeom {
    const PageRenderer* r;
    int t;
    int ox, oy;  // page origin
    int hw, hh;  // LeftExtentPx, HalfHeightPx
    int W, H;    // paint box size (bands reach to it on every target)
    bool cover;
    int L() const { return ox - hw; }
    int R() const { return ox + hw; }
    int T() const { return oy - hh; }
    int B() const { return oy + hh; }
    int sx(double v) const { return r->ToPxX(t, v); }
    int sy(double v) const { return r->ToPxY(t, v); }
};

PageRenderer::FrameGeom PageRenderer::geom(int target) const {
    FrameGeom g;
    g.r = this;
    g.t = target;
    g.ox = originX;
    g.oy = originY;
    g.hw = LeftExtentPx(target);
    g.hh = HalfHeightPx(target);
    g.W = f.view().canvasWidth;
    g.H = f.view().canvasHeight;
    g.cover = f.book().currentPage == 0;
    return g;
}

void PageRenderer::DrawPageBackground(QPainter& p, int target) {
    const QColor white = Qt::white;
    if (target == dtScreen) {
        const FrameGeom g = geom(target);
        FillRectGdi(p, g.ox - g.hw, g.oy - g.hh, g.ox + g.hw + 2, g.oy + g.hh + 2, white);
        return;
    }
    // Other targets: the whole image (the painter's device) in white.
    if (QPaintDevice* d = p.device()) FillRectGdi(p, 0, 0, d->width() + 1, d->height() + 1, white);
}

std::vector<PageRenderer::BandCopy> PageRenderer::leadingBandPhotos(const QRect& inside) {
    // The photos at the bottom of the stack whose drawing is a copy of a finished rendering;
    // the first item of any other kind, or a photo drawn any other way, ends them. Each step
    // mirrors what DrawItems and DrawPhotoItem do for the item, effects on it included. The
    // renderings were made just before, for pictures the page holds (preparePhotoRenderings).
    std::vector<BandCopy> copies;
    bandedItems_ = 0;
    const int extentX = LeftExtentPx(dtScreen), extentY = HalfHeightPx(dtScreen);
    for (int i = 1; i <= f.list().High(); ++i) {
        TItemStatus& P = f.list().items[i];
        if (P.kind != kPhoto) break;
        const long long cx = ToPxX(dtScreen, P.centerX), cy = ToPxY(dtScreen, P.centerY);
        const long long hw = ToPxX(dtScreen, P.width) / 2, hh = ToPxY(dtScreen, P.height) / 2;
        const bool outside =
            cx - hw > extentX || cy - hh > extentY || cx + hw < -extentX || cy + hh < -extentY;
        if (!outside) {
            if (exceedsTurnCap(P)) break;  // it says so and is drawn at its new size
            const ScreenPhoto sp = screenPhoto(dtScreen, P);
            // A rendering that would fall wholly outside the page area is not needed.
            if (sp.thumb && QRect(sp.pos, sp.params.size()).intersects(inside)) {
                if (!sp.cacheable) break;
                const QImage& r = photoCache.rendering(*sp.thumb, sp.params);
                if (!r.isNull()) {
                    // Renderings are opaque (RGB32), or keyed with every pixel either fully
                    // transparent or opaque (ARGB32 premultiplied): the painter's source-over
                    // of them is a copy of the opaque pixels.
                    const bool keyed = r.format() == QImage::Format_ARGB32_Premultiplied;
                    if (!keyed && r.format() != QImage::Format_RGB32) break;
                    const QRect area = QRect(sp.pos, r.size()) & inside;
                    if (!area.isEmpty()) copies.push_back({r, sp.pos, area, keyed});
                }
            }
            P.color = kColorWhite;
        }
        ++bandedItems_;
    }
    return copies;
}

PageRenderer::ScreenBase PageRenderer::screenBaseNow() const {
    // Everything but the photos and the selection marks: what the background, the guides and
    // the frame give is the same for the same values of these.
    ScreenBase base;
    base.origin = QPoint(cPosX(), cPosY());
    base.extent = QSize(LeftExtentPx(dtScreen), HalfHeightPx(dtScreen));
    base.amp = amp();
    base.canvasColor = f.view().canvasColor;
    base.bookType = f.book().bookTypeName;
    base.cover = f.book().currentPage == 0;
    base.firstSpread = f.book().currentPage == 1;
    base.lastSpread = f.book().currentPage == f.book().pageCount - 1;
    base.guides = !guidesHidden;
    return base;
}

bool PageRenderer::fillScreenBase() {
    QImage* img = target_.image;
    if (!img || img->isNull() || img->format() != QImage::Format_RGB32 ||
        !isKnownType(f.book().bookTypeName) || img->width() != f.view().canvasWidth ||
        img->height() != f.view().canvasHeight)
        return false;
    const FrameGeom g = geom(dtScreen);
    // The frame's bands cover everything of the paint box but this rectangle, which the page
    // background has made white (the background reaches one pixel further on every side).
    const QRect inside =
        QRect(QPoint(g.ox - g.hw + 1, g.oy - g.hh + 1), QPoint(g.ox + g.hw, g.oy + g.hh - 1))
            .intersected(img->rect());
    screenInside_ = inside;
    // What the passes draw next on the free page area goes into the same bands while their
    // rows are at hand: the guides, then the photos at the bottom of the stack.
    bandedGuides_ = !guidesHidden && !inside.isEmpty();
    ScreenFill fill;
    fill.inside = inside;
    fill.surround = colorFromRef(f.view().canvasColor).rgba();
    if (!inside.isEmpty()) fill.copies = leadingBandPhotos(inside);

    const ScreenBase base = screenBaseNow();
    QRegion photos;
    for (const BandCopy& c : fill.copies) photos += c.area;
    // A repaint that draws only the base and copied photos, after one that did the same on
    // this very back buffer untouched since, changes only where photos were or are now.
    // (A new back buffer, of any size, has a key of its own.)
    const bool onlyCopies = bandedItems_ == f.list().High() && overlayDrawsNothing();
    const bool partial = onlyCopies && lastScreen_.onlyCopies &&
                         lastScreen_.imageKey == img->cacheKey() && lastScreen_.base == base;
    fill.changed = partial ? lastScreen_.photos | photos : QRegion(img->rect());
    lastScreen_.base = base;
    lastScreen_.photos = photos;
    lastScreen_.onlyCopies = onlyCopies;
    lastChange_ = fill.changed;
    // Under an opaque photo nothing of the base is seen: the base is written only where none
    // lands.
    fill.base = fill.changed;
    for (const BandCopy& c : fill.copies)
        if (!c.keyed) fill.base -= c.area;
    if (bandedGuides_) fill.guides = fill.base & inside;

    // Pixels the repaint before left out of this back buffer are written now where this one
    // does not write anew (they are on the same frame: the repaint is partial). Those of
    // another picture stay pending for it.
    std::optional<PendingScreen> before;
    if (pending_ && pending_->imageKey == img->cacheKey())
        before = std::exchange(pending_, std::nullopt);
    const bool settle = partial && before;
    const bool defer = deferScreenFill && partial;
    // Detached here, on this thread, before the bands write it in place.
    if (settle || !defer) img->bits();
    if (settle)
        writeScreenFill(clippedFill(before->fill, before->fill.changed - fill.changed), *img,
                        base.origin, true);
    if (defer) {
        pending_ = PendingScreen{std::move(fill), base, img->size(), img->cacheKey()};
        deferredFill_ = true;
        return true;
    }
    writeScreenFill(fill, *img, base.origin, false);
    return true;
}

PageRenderer::ScreenFill PageRenderer::clippedFill(const ScreenFill& fill, const QRegion& clip) {
    ScreenFill part;
    part.changed = fill.changed & clip;
    if (part.changed.isEmpty()) return part;
    part.inside = fill.inside;
    part.surround = fill.surround;
    if (part.changed == fill.changed) return fill;
    part.base = fill.base & clip;
    part.guides = fill.guides & clip;
    for (const BandCopy& c : fill.copies)
        for (const QRect& r : QRegion(c.area) & clip)
            part.copies.push_back({c.picture, c.pos, r, c.keyed});
    return part;
}

void PageRenderer::writeScreenFill(const ScreenFill& fill, QImage& img, QPoint origin,
                                   bool withFrame) {
    if (fill.changed.isEmpty()) return;
    // The guides and the frame are drawn for the frame's origin; between repaints another
    // target may have placed it elsewhere.
    const int savedX = originX, savedY = originY;
    originX = origin.x();
    originY = origin.y();
    const QRect& inside = fill.inside;
    const QRgb sur = fill.surround;
    const QRgb white = 0xFFFFFFFFu;
    const int W = img.width();
    // The painter-free writes below use the address the picture has now (a picture of the
    // window's own memory is written in place, never detached).
    uchar* bits = const_cast<uchar*>(img.constBits());
    const qsizetype stride = img.bytesPerLine();
    // The changed rows in bands over the cores: each changed pixel is written with the colour
    // the background and the frame's bands would have left on it, then what the guides and
    // the photos put there.
    const QRect span = fill.changed.boundingRect();
    qint64 pixels = 0;
    for (const QRect& r : fill.base) pixels += qint64(r.width()) * r.height();
    for (const BandCopy& c : fill.copies) pixels += qint64(c.area.width()) * c.area.height();
    forEachRowBand(span.top(), span.bottom() + 1, pixels, [&](int y0, int y1) {
        for (const QRect& r : fill.base) {
            const int top = std::max(r.top(), y0), bottom = std::min(r.bottom(), y1 - 1);
            const int left = r.left(), right = r.right();
            for (int y = top; y <= bottom; ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
                if (inside.isEmpty() || y < inside.top() || y > inside.bottom()) {
                    std::fill(row + left, row + right + 1, sur);
                    continue;
                }
                const int in0 = std::clamp(inside.left(), left, right + 1);
                const int in1 = std::clamp(inside.right() + 1, left, right + 1);
                std::fill(row + left, row + in0, sur);
                std::fill(row + in0, row + in1, white);
                std::fill(row + in1, row + right + 1, sur);
            }
        }
        const QRect rows(0, y0, W, y1 - y0);
        if (fill.guides.intersects(rows)) {
            // The guides through a painter of the band's own over its rows, clipped as the
            // passes clip them.
            QImage band(bits + y0 * stride, W, y1 - y0, stride, QImage::Format_RGB32);
            QPainter p(&band);
            PrepareTargetPainter(p);
            p.translate(0, -y0);
            p.setClipRegion(fill.guides & rows);
            DrawGuides(p);
        }
        for (const BandCopy& c : fill.copies) {
            const int top = std::max(c.area.top(), y0), bottom = std::min(c.area.bottom(), y1 - 1);
            for (int y = top; y <= bottom; ++y) {
                const QRgb* from =
                    reinterpret_cast<const QRgb*>(c.picture.constScanLine(y - c.pos.y())) +
                    (c.area.left() - c.pos.x());
                QRgb* to = reinterpret_cast<QRgb*>(bits + y * stride) + c.area.left();
                if (!c.keyed) {
                    std::memcpy(to, from, size_t(c.area.width()) * sizeof(QRgb));
                    continue;
                }
                for (int x = 0; x < c.area.width(); ++x)
                    if (qAlpha(from[x])) to[x] = from[x];
            }
        }
    });
    if (withFrame) {
        // As the repaint's passes draw it over the bands: only over what changed.
        const bool filled = std::exchange(screenBaseFilled_, true);
        QImage over(bits, img.width(), img.height(), stride, QImage::Format_RGB32);
        QPainter p(&over);
        PrepareTargetPainter(p);
        p.setClipRegion(fill.changed);
        DrawPageFrame(p, dtScreen);
        p.end();
        screenBaseFilled_ = filled;
    }
    originX = savedX;
    originY = savedY;
}

QRegion PageRenderer::pendingScreenArea() const {
    return pending_ ? pending_->fill.changed : QRegion();
}

bool PageRenderer::drawPendingScreen(QImage& shown, const QRegion& clip) {
    if (!pending_ || shown.size() != pending_->size || screenBaseNow() != pending_->base)
        return false;
    writeScreenFill(clippedFill(pending_->fill, clip), shown, pending_->base.origin, true);
    return true;
}

bool PageRenderer::settlePendingScreen(QImage& backBuffer) {
    if (!pending_) return true;
    const PendingScreen pending = std::move(*pending_);
    pending_.reset();
    // Another picture (a back buffer made anew, of a new size) has a key of its own.
    if (pending.imageKey != backBuffer.cacheKey()) return true;
    // On another frame the next repaint draws all of it: its base differs from the last one.
    if (screenBaseNow() != pending.base) return false;
    const bool current = lastScreen_.imageKey == backBuffer.cacheKey();
    backBuffer.bits();  // detached before it is written in place
    writeScreenFill(pending.fill, backBuffer, pending.base.origin, true);
    if (current) lastScreen_.imageKey = backBuffer.cacheKey();
    return true;
}

// ---- guides -----------------------------------------------------------------------------------

void PageRenderer::drawSpreadGrid(QPainter& p, const FrameGeom& g, bool tenMm, int n) {
    const QColor c = colorFromRef(kColorGuide);
    const int top = g.T(), bottom = g.B();
    if (!tenMm) {
        for (int i = 0; i < n; ++i) {
            // 7 mm + 8 i mm each side of the fold.
            const int xr = g.ox + g.sx(80 * i) + g.sx(70) - 1;
            const int xl = g.ox - g.sx(80 * i) - g.sx(70);
            LineGdi(p, xr, top, xr, bottom, c);
            LineGdi(p, xl, top, xl, bottom, c);
            const int yd = g.oy + g.sy(80 * i) - 1;
            const int yu = g.oy - g.sy(80 * i) - 1;
            LineGdi(p, g.ox - g.hw - 1, yd, g.ox + g.hw + 1, yd, c);
            LineGdi(p, g.ox - g.hw - 1, yu, g.ox + g.hw + 1, yu, c);
        }
        return;
    }
    for (int i = 0; i <= 20; ++i) {
        const int xr = g.ox + g.sx(100 * i) - 1;
        const int xl = g.ox - g.sx(100 * i) - 1;
        LineGdi(p, xr, top, xr, bottom, c);
        LineGdi(p, xl, top, xl, bottom, c);
        const int yd = g.oy + g.sy(100 * i);
        const int yu = g.oy - g.sy(100 * i);
        LineGdi(p, g.ox - g.hw - 1, yd, g.ox + g.hw - 1, yd, c);
        LineGdi(p, g.ox - g.hw - 1, yu, g.ox + g.hw - 1, yu, c);
    }
}

void PageRenderer::drawCoverGrid(QPainter& p, const QString& type, const FrameGeom& g) {
    const QColor c = colorFromRef(kColorGuide);
    const int L = g.L(), R = g.R(), T = g.T(), B = g.B();
    // Vertical line at x between T + a and B - a; the offset a (units) uses the horizontal
    // scale, as the cover grids always have.
    auto vline = [&](int x, double a) { LineGdi(p, x, T + g.sx(a), x, B - g.sx(a), c); };
    auto hline = [&](int y, int x1, int x2) { LineGdi(p, x1, y, x2, y, c); };
    // Symmetric grid: verticals at ox + base +- 8 i mm (i = 0..nv), horizontals at
    // oy +- 8 i mm (i = 0..nh) from L + left to R - right.
    auto grid8 = [&](double base, int nv, double a, int nh, double left, double right) {
        for (int i = 0; i <= nv; ++i) {
            vline(g.ox + g.sx(base) + g.sx(80 * i), a);
            vline(g.ox + g.sx(base) - g.sx(80 * i), a);
        }
        for (int i = 0; i <= nh; ++i) {
            hline(g.oy + g.sy(80 * i), L + g.sx(left), R - g.sx(right));
            hline(g.oy - g.sy(80 * i), L + g.sx(left), R - g.sx(right));
        }
    };
    if (type == kExtra) {
        grid8(54, 10, 150, 8, 340, 290);
    } else if (type == kExtraGrand) {
        grid8(47, 13, 130, 11, 470, 380);
    } else if (type == kBasic || type == kPetit) {
        grid8(180, 9, 150, 9, 620, 300);
    } else if (type == kPicM) {
        for (int i = 0; i <= 19; ++i) vline(g.ox + g.sx(180) - g.sx(80 * i), 150);
        for (int i = 0; i <= 9; ++i) vline(g.ox + g.sx(180) + g.sx(80 * i), 150);
        for (int i = 0; i <= 9; ++i) {
            hline(g.oy + g.sy(80 * i), L, R - g.sx(300));
            hline(g.oy - g.sy(80 * i), L, R - g.sx(300));
        }
    } else if (type == kPicS) {
        grid8(0, 14, 285, 9, 337.5, 337.5);
    } else if (type == kGrand) {
        for (int k = -9; k <= 11; ++k) {
            const int x = g.ox + g.sx(100 * k) - 1;
            LineGdi(p, x, T, x, B, c);
        }
        // The x offsets of these lines use the vertical scale.
        for (int i = 0; i <= 10; ++i) {
            hline(g.oy + g.sy(100 * i), L + g.sy(400), R - g.sy(350));
            hline(g.oy - g.sy(100 * i), L + g.sy(400), R - g.sy(350));
        }
    } else if (type == kPicL) {
        for (int k = -19; k <= 21; ++k) {
            const int x = g.ox + g.sx(100 * k) - 1;
            LineGdi(p, x, T, x, B, c);
        }
        for (int i = 0; i <= 20; ++i) {
            hline(g.oy + g.sy(100 * i), L, R);
            hline(g.oy - g.sy(100 * i), L, R);
        }
    }
}

void PageRenderer::DrawGuides(QPainter& p) {
    const QString& type = f.book().bookTypeName;
    if (!isKnownType(type)) return;
    const FrameGeom g = geom(dtScreen);
    if (!g.cover) {
        const bool tenMm = type == kGrand || type == kPicL;
        const int n = (type == kExtraGrand || type == kPicS) ? 20 : 16;
        drawSpreadGrid(p, g, tenMm, n);
    } else {
        drawCoverGrid(p, type, g);
    }
}

// ---- frames -----------------------------------------------------------------------------------

namespace {
// The four bands around the page area, in the surroundings colour.
void fillBands(QPainter& p, int ox, int oy, int hw, int hh, int W, int H, const QColor& c) {
    PageRenderer::FillRectGdi(p, 0, 0, W + 1, oy - hh + 1, c);
    PageRenderer::FillRectGdi(p, 0, oy + hh, W + 1, H + 1, c);
    PageRenderer::FillRectGdi(p, 0, oy - hh, ox - hw + 1, H + 1, c);
    PageRenderer::FillRectGdi(p, ox + hw + 1, oy - hh, W + 1, H + 1, c);
}
}  // namespace

void PageRenderer::drawCommonInner(QPainter& p, int target, const FrameGeom& g) {
    const int ox = g.ox, oy = g.oy, hw = g.hw, hh = g.hh;
    if (target == dtScreen || target == dtNavigator) {
        const QColor sur = colorFromRef(target == dtScreen ? f.view().canvasColor : kColorCream);
        if (!screenBaseFilled_) fillBands(p, ox, oy, hw, hh, g.W, g.H, sur);
        // The first and the last spread hold only one page: the other half is cream.
        const QColor cream = colorFromRef(kColorCream);
        if (f.book().currentPage == 1) FillRectGdi(p, ox - hw, oy - hh, ox + 1, oy + hh + 1, cream);
        if (f.book().currentPage == f.book().pageCount - 1)
            FillRectGdi(p, ox, oy - hh, ox + hw + 1, oy + hh + 1, cream);
    }
    if (target != dtScreen) return;
    FrameRectGdi(p, ox - hw - 1, oy - hh - 1, ox + hw + 1, oy + hh, colorFromRef(kColorBlack));
    if (g.cover) return;
    // Binding mark under the fold: the book's edge and spine seen from below.
    const int l = qMax(2, g.sx(10));
    auto fill = [&](std::uint32_t ref, int x1, int y1, int x2, int y2) {
        FillRectGdi(p, x1, y1, x2, y2, colorFromRef(ref));
    };
    auto sx = [&](int v) { return g.sx(v); };
    auto sy = [&](int v) { return g.sy(v); };
    const int bot = oy + hh;
    fill(kBind0, ox - hw - l, bot, ox + hw + l + 1, bot + sy(20));
    fill(kBind0, ox - hw - sx(20), oy - hh + 1, ox - hw, bot + sy(20));
    fill(kBind0, ox + hw + 1, oy - hh + 1, ox + hw + sx(20) + 1, bot + sy(20));
    fill(kBind1, ox - hw - sx(20), bot + sy(20) - 1, ox + hw + sx(20) + 1, bot + sy(30));
    fill(kBind1, ox - sx(50) + 1, bot + sy(20), ox + sx(50), bot + sy(120) + 1);
    const int x1 = ox - sx(40) + 1, x2 = ox + sx(40);
    fill(kBind0, x1, bot, x2, bot + sy(110) + 1);
    fill(kBind2, x1, bot, x2, bot + sy(70) + 1);
    fill(kBind3, x1, bot, x2, bot + sy(60) + 1);
    fill(kBind4, x1, bot, x2, bot + sy(50) + 1);
    fill(kBind5, x1, bot, x2, bot + sy(40) + 1);
    fill(kBind6, ox, bot - 1, ox + sx(10) + 2, bot + sy(90) + 2);
    fill(kBind6, ox - sx(10), bot - 1, ox + 1, bot + sy(90) + 2);
    fill(kBind0, ox + 1, bot - 1, ox + l + 1, bot + sy(90) + 1);
    fill(kBind0, ox - l + 1, bot - 1, ox + 1, bot + sy(90) + 1);
}

void PageRenderer::drawPetitInner(QPainter& p, int target, const FrameGeom& g) {
    const int ox = g.ox, oy = g.oy, hw = g.hw, hh = g.hh;
    const bool banded = target == dtScreen || target == dtNavigator;
    const QColor sur = colorFromRef(target == dtScreen ? f.view().canvasColor : kColorCream);
    if (banded && !screenBaseFilled_) fillBands(p, ox, oy, hw, hh, g.W, g.H, sur);
    // White binding strip over the fold (the cover's centre on page index 0).
    const int s = bookTypeSpine(f.book().bookTypeName);
    FillRectGdi(p, ox - g.sx(s), oy - hh, ox + g.sx(s) + 1, oy + hh + 1, Qt::white);
    // Rings: two 4 mm circles 2.3 to 6.3 mm each side of the fold, every 6 mm from the bottom.
    const int P = bookTypeSizes(f.book().bookTypeName).innerWidth;
    const int e = ox + hw;  // right edge; the fold lies P units to its left on a spread
    const int bot = oy + hh;
    const QColor grey = colorFromRef(kColorRingGrey);
    const QColor black = colorFromRef(kColorBlack);
    auto ring = [&](int x1, int y1, int x2, int y2) {
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        if (x2 == x1 || y2 == y1) return;
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        p.drawEllipse(QRectF(x1, y1, x2 - x1, y2 - y1));
        p.setPen(QPen(black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
        p.restore();
    };
    for (int k = 1; k <= 22; ++k) {
        const int y1 = bot - g.sy(60 * k - 40), y2 = bot - g.sy(60 * k);
        ring(e - g.sx(P - 63), y1, e - g.sx(P - 23), y2);
        ring(e - g.sx(P + 23), y1, e - g.sx(P + 63), y2);
    }
    for (int k = 1; k <= 22; ++k) {
        const int bx1 = Round(((e - g.sx(P + 25)) + (e - g.sx(P + 61))) / 2.0);
        const int bx2 = Round(((e - g.sx(P - 61)) + (e - g.sx(P - 25))) / 2.0);
        const double m = ((bot - g.sy(60 * k - 38)) + (bot - g.sy(60 * k - 2))) / 2.0;
        FillRectGdi(p, bx1, Round(m - 2), bx2, Round(m + 2), black);
    }
    // Missing halves of the first and last spread in the surroundings colour.
    if (banded) {
        if (f.book().currentPage == 1) FillRectGdi(p, ox - hw, oy - hh, ox + 1, oy + hh + 1, sur);
        if (f.book().currentPage == f.book().pageCount - 1)
            FillRectGdi(p, ox, oy - hh, ox + hw + 1, oy + hh + 1, sur);
    }
}

void PageRenderer::drawCoverLines(QPainter& p, const QString& type, const FrameGeom& g) {
    const QColor c = colorFromRef(kColorSkyBlue);
    const int L = g.L(), R = g.R(), T = g.T(), B = g.B();
    auto sx = [&](double v) { return g.sx(v); };
    auto sy = [&](double v) { return g.sy(v); };
    auto rect = [&](int x1, int y1, int x2, int y2) { FrameRectGdi(p, x1, y1, x2, y2, c); };
    auto line = [&](int x1, int y1, int x2, int y2, bool dotted) {
        LineGdi(p, x1, y1, x2, y2, c, dotted);
    };
    if (type == kExtra) {
        rect(L + sx(540), T + sy(150), R - sx(290), B - sy(150));
        rect(L + sx(340), T + sy(150), L + sx(540), B - sy(150));
        line(L, T + sy(150), R, T + sy(150), true);
        line(L, B - sy(150), R, B - sy(150), true);
    } else if (type == kExtraGrand) {
        rect(L + sx(710), T + sy(130), R - sx(380), B - sy(130));
        rect(L + sx(470), T + sy(130), L + sx(710), B - sy(130));
        line(L, T + sy(130), R, T + sy(130), true);
        line(L, B - sy(130), R, B - sy(130), true);
    } else if (type == kBasic || type == kPetit) {
        rect(L + sx(720), T + sy(150), R - sx(300), B - sy(150));
        rect(L + sx(620), T + sy(150), L + sx(720), B - sy(150));
        line(L + sx(320), T, L + sx(320), B, true);
        line(L, T + sy(150), R, T + sy(150), true);
        line(L, B - sy(150), R, B - sy(150), true);
    } else if (type == kGrand) {
        for (int x : {L + sx(400), L + sx(520), R - sx(350)}) line(x, T, x, B, false);
        line(L + sx(400), T, R - sx(350), T, false);
        line(L + sx(400), B, R - sx(350), B, false);
    } else if (type == kPicL) {
        for (int x : {L + sx(720), L + sx(880)}) line(x, T, x, B, false);
    } else if (type == kPicS) {
        const int y1 = T + sy(285), y2 = B - sy(285);
        line(L, y1, R, y1, false);
        line(L, y2, R, y2, false);
        for (double v : {337.5, 1427.5, 1542.5, 2632.5}) line(L + sx(v), y1, L + sx(v), y2, true);
    } else if (type == kPicM) {
        const int y1 = T + sy(145), y2 = B - sy(145);
        line(L, y1, R, y1, false);
        line(L, y2, R, y2, false);
        for (int x : {L + sx(610), L + sx(730), R - sx(300)}) line(x, y1, x, y2, true);
    }
}

void PageRenderer::drawFoldAndCover(QPainter& p, int target, const FrameGeom& g) {
    if (!g.cover) {
        if (target != dtPreview) {
            const int end = target == dtScreen ? g.oy + g.hh - 1 : g.oy + g.hh;
            LineGdi(p, g.ox, g.oy - g.hh, g.ox, end, colorFromRef(kColorSkyBlue));
        }
        return;
    }
    // "Petit" uses the cover lines of "Basic".
    const QString& type = f.book().bookTypeName == kPetit ? kBasic : f.book().bookTypeName;
    drawCoverLines(p, type, g);
}

void PageRenderer::DrawPageFrame(QPainter& p, int target) {
    if (target != dtScreen && target != dtNavigator && target != dtPreview) return;
    const QString& type = f.book().bookTypeName;
    if (!isKnownType(type)) return;
    const FrameGeom g = geom(target);
    if (type == kPetit)
        drawPetitInner(p, target, g);
    else
        drawCommonInner(p, target, g);
    drawFoldAndCover(p, target, g);
}

}  // namespace tav
