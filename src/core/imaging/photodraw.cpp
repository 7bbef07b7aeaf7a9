// Photo drawing: a photo item's picture placed into its box on every drawing target, turned
// about the box centre by the item's angle, with the transparent key colours of each path.
#include "imaging/photodraw.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "document/itemstatus.h"
#include "imaging/jpeg.h"
#include "imaging/parallel.h"
#include "imaging/rotatebitmap.h"
#include "render/pagerenderer.h"
#include "tavdef.h"

namespace tav {

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFF;

// A 32-bit view of a picture that the pixel loops can read as 0x??RRGGBB words.
QImage as32Bit(const QImage& picture) {
    switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return picture;
        default:
            return picture.convertToFormat(QImage::Format_RGB32);
    }
}

// Source index of target position t when n source pixels are stretched over m target pixels
// (nearest neighbour, sampling at the target pixel's centre).
inline int stretchIndex(int t, int n, int m) {
    return static_cast<int>(((2ll * t + 1) * n) / (2ll * m));
}

// Round to nearest with halves to even, as Round does, for the small values of the pixel
// loops: one SSE2 conversion in the default rounding mode instead of a library call.
inline int roundSmall(double v) {
    return _mm_cvtsd_si32(_mm_set_sd(v));
}

// Radian angle of the turn: the photo turns counter-clockwise by `angle` degrees.
inline double turnRadians(int angle) {
    return -static_cast<double>(angle) * std::numbers::pi / 180;
}

// Pixels of one rendering above which a screen-like drawing renders only its visible part
// instead of caching the whole rendering.
constexpr qint64 kMaxCachedPixels = 4ll << 20;
// Pixels of renderings worth one more thread when several are made at once.
constexpr qint64 kPixelsPerThread = 64 << 10;
// Rows per band when a rendering is made and drawn in parts.
constexpr int kBandRows = 128;
// Largest turned photo kept for the next one (2048 x 2048 pixels in 32 bits).
constexpr qsizetype kMaxKeptTurnedBytes = 16ll << 20;

}  // namespace

// ---- pixel routines ----------------------------------------------------------------------

void ChangeWhiteToWhiteOne(QImage& bitmap) {
    if (bitmap.isNull()) return;
    switch (bitmap.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888: {
            // Pure white is 255, 255, 255 in either byte order; only the red byte changes.
            const int redByte = bitmap.format() == QImage::Format_RGB888 ? 0 : 2;
            for (int y = 0; y < bitmap.height(); ++y) {
                uchar* row = bitmap.scanLine(y);
                for (int x = 0; x < bitmap.width(); ++x) {
                    uchar* px = row + 3 * x;
                    if (px[0] + px[1] + px[2] == 765) px[redByte] = 254;
                }
            }
            return;
        }
        default:
            bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
            break;
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = row[x];
            if (qRed(p) + qGreen(p) + qBlue(p) == 765) row[x] = (p & 0xFF000000u) | 0x00FEFFFFu;
        }
    }
}

QImage StretchPicture(const QImage& picture, int w, int h) {
    const QImage src = as32Bit(picture);
    if (src.isNull() || src.width() <= 0 || src.height() <= 0 || w <= 0 || h <= 0) return {};
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull()) return {};
    for (int y = 0; y < h; ++y) {
        const QRgb* s =
            reinterpret_cast<const QRgb*>(src.constScanLine(stretchIndex(y, src.height(), h)));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) d[x] = s[stretchIndex(x, src.width(), w)] | 0xFF000000u;
    }
    return out;
}

TurnSquare turnSquare(int bw, int bh) {
    TurnSquare t;
    t.D = std::sqrt(double(bw) * bw + double(bh) * bh);
    t.S = Round(kTurnMargin * t.D);
    return t;
}

QImage TurnIntoSquare(const QImage& B, int S, double D, int angle, QRgb fill) {
    const QImage src = as32Bit(B);
    if (S <= 0) return {};
    QImage out(S, S, QImage::Format_RGB32);
    if (out.isNull()) return {};
    const int bw = src.width(), bh = src.height();
    const double a = turnRadians(angle);
    const double c = std::cos(a), s = std::sin(a);
    const double dcx = D / 2, dcy = D / 2, scx = bw / 2.0, scy = bh / 2.0;
    for (int y = 0; y < S; ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const int sx = Round(c * (x - dcx) + s * (y - dcy) + scx);
            const int sy = Round(-s * (x - dcx) + c * (y - dcy) + scy);
            if (sx >= 0 && sx < bw && sy >= 0 && sy < bh)
                d[x] = reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx] | 0xFF000000u;
            else
                d[x] = fill | 0xFF000000u;
        }
    }
    return out;
}

QPoint turnedTopLeft(int left, int top, int bw, int bh, double D) {
    return QPoint(Round(left - (D / 2 - bw / 2.0)), Round(top - (D / 2 - bh / 2.0)));
}

QImage KeyTransparent(const QImage& picture, QRgb key) {
    const QImage src = as32Bit(picture);
    if (src.isNull()) return {};
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    const QRgb k = key & kRgbMask;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            d[x] = (s[x] & kRgbMask) == k ? 0u : (s[x] | 0xFF000000u);
    }
    return out;
}

bool exceedsTurnCap(const TItemStatus& it) {
    return it.angle != 0 && (it.width > kMaxRotatableSize || it.height > kMaxRotatableSize);
}

bool CapTurnedPhotoSize(TItemStatus& it) {
    if (!exceedsTurnCap(it)) return false;
    if (it.width > it.height) {
        it.height = Round(double(it.height) / it.width * kMaxRotatableSize);
        it.width = kMaxRotatableSize;
    } else if (it.width < it.height) {
        it.width = Round(double(it.width) / it.height * kMaxRotatableSize);
        it.height = kMaxRotatableSize;
    } else {
        it.width = kMaxRotatableSize;
        it.height = kMaxRotatableSize;
    }
    return true;
}

QString sizeCapText() {
    return QStringLiteral("拡大の上限(幅または高さが") +
           QString::number(Round(kMaxRotatableSize / 10.0)) +
           QStringLiteral("mm)を超えました。最大サイズに自動的に変更します。");
}

// ---- fused rendering ---------------------------------------------------------------------

QSize PhotoRenderParams::size() const {
    if (turned) {
        const int S = turnSquare(bw, bh).S;
        return QSize(S, S);
    }
    return QSize(bw, bh);
}

QImage RenderPhoto(const QImage& picture, const PhotoRenderParams& params, const QRect& part) {
    const QImage src = as32Bit(picture);
    const int sw = src.width(), sh = src.height();
    const QRect area = part.intersected(QRect(QPoint(0, 0), params.size()));
    if (src.isNull() || sw <= 0 || sh <= 0 || params.bw <= 0 || params.bh <= 0 || area.isEmpty())
        return {};
    QImage out(area.size(),
               params.keyed ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull()) return {};

    const int bw = params.bw, bh = params.bh;
    const QRgb key = params.key & kRgbMask;
    const bool keyed = params.keyed;
    auto finish = [key, keyed](QRgb p) -> QRgb {
        return (keyed && (p & kRgbMask) == key) ? 0u : (p | 0xFF000000u);
    };

    // B's pixel (bx, by) is the picture's pixel (column[bx], row[by]).
    std::vector<int> column(static_cast<size_t>(bw));
    for (int x = 0; x < bw; ++x) column[x] = stretchIndex(x, sw, bw);
    std::vector<const QRgb*> row(static_cast<size_t>(bh));
    for (int y = 0; y < bh; ++y)
        row[y] = reinterpret_cast<const QRgb*>(src.constScanLine(stretchIndex(y, sh, bh)));

    if (!params.turned) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb* s = row[y];
            QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y - area.top()));
            for (int x = area.left(); x <= area.right(); ++x)
                d[x - area.left()] = finish(s[column[x]]);
        }
        return out;
    }

    const TurnSquare ts = turnSquare(bw, bh);
    const double a = turnRadians(params.angle);
    const double c = std::cos(a), s = std::sin(a);
    const double dcx = ts.D / 2, dcy = ts.D / 2, scx = bw / 2.0, scy = bh / 2.0;
    const QRgb fill = finish(params.fill);
    // Per column the two products of the column offset, computed once.
    std::vector<double> cx(static_cast<size_t>(area.width())), sx(cx.size());
    for (int x = area.left(); x <= area.right(); ++x) {
        cx[x - area.left()] = c * (x - dcx);
        sx[x - area.left()] = -s * (x - dcx);
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const double su = s * (y - dcy), cv = c * (y - dcy);
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y - area.top()));
        for (int i = 0; i < area.width(); ++i) {
            const int u = roundSmall(cx[i] + su + scx);
            const int v = roundSmall(sx[i] + cv + scy);
            if (u >= 0 && u < bw && v >= 0 && v < bh)
                d[i] = finish(row[v][column[u]]);
            else
                d[i] = fill;
        }
    }
    return out;
}

// ---- cache -------------------------------------------------------------------------------

const QImage* PhotoDrawCache::find(qint64 sourceKey, const PhotoRenderParams& params) {
    ++clock_;
    for (Entry& e : entries_) {
        if (e.sourceKey == sourceKey && e.params == params) {
            e.lastUse = clock_;
            return &e.image;
        }
    }
    return nullptr;
}

const QImage& PhotoDrawCache::insert(qint64 sourceKey, const PhotoRenderParams& params,
                                     QImage image) {
    Entry e;
    e.sourceKey = sourceKey;
    e.params = params;
    e.image = std::move(image);
    e.lastUse = ++clock_;
    const qint64 bytes = e.image.sizeInBytes();
    while (!entries_.empty() && bytes_ + bytes > budget_) {
        auto oldest =
            std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& l, const Entry& r) { return l.lastUse < r.lastUse; });
        bytes_ -= oldest->image.sizeInBytes();
        entries_.erase(oldest);
    }
    bytes_ += bytes;
    entries_.push_back(std::move(e));
    return entries_.back().image;
}

const QImage& PhotoDrawCache::rendering(const QImage& picture, const PhotoRenderParams& params) {
    if (const QImage* hit = find(picture.cacheKey(), params)) return *hit;
    ++renders_;
    return insert(picture.cacheKey(), params,
                  RenderPhoto(picture, params, QRect(QPoint(0, 0), params.size())));
}

void PhotoDrawCache::prepare(const std::vector<Request>& wanted) {
    std::vector<const Request*> missing;
    for (const Request& r : wanted) {
        const qint64 key = r.picture.cacheKey();
        const auto same = [&](const Request* m) {
            return m->picture.cacheKey() == key && m->params == r.params;
        };
        if (!find(key, r.params) && std::none_of(missing.begin(), missing.end(), same))
            missing.push_back(&r);
    }
    // Those made already are only kept.
    std::erase_if(missing, [&](const Request* m) {
        if (m->made.isNull() || m->made.size() != m->params.size()) return false;
        insert(m->picture.cacheKey(), m->params, m->made);
        return true;
    });
    if (missing.empty()) return;
    // The renderings are pure pixel work on pictures nobody writes meanwhile; only the
    // cache's own bookkeeping stays on the calling thread.
    qint64 pixels = 0;
    for (const Request* m : missing) {
        const QSize size = m->params.size();
        pixels += qint64(size.width()) * size.height();
    }
    std::vector<QImage> made(missing.size());
    forEachIndex(
        static_cast<int>(missing.size()),
        [&](int i) {
            made[i] = RenderPhoto(missing[i]->picture, missing[i]->params,
                                  QRect(QPoint(0, 0), missing[i]->params.size()));
        },
        threadsForWork(pixels, kPixelsPerThread));
    renders_ += missing.size();
    for (size_t i = 0; i < missing.size(); ++i)
        insert(missing[i]->picture.cacheKey(), missing[i]->params, std::move(made[i]));
}

void PhotoDrawCache::keepOnlyPicturesOf(const PageImageCache& cache) {
    if (generationSeen_ && cache.generation() == cacheGeneration_) return;
    generationSeen_ = true;
    cacheGeneration_ = cache.generation();
    std::vector<qint64> live;
    for (int n = 1; n <= kCacheSlots; ++n)
        for (const QImage* img : {&cache.picture(n), &cache.thumbnail(n)})
            if (!img->isNull()) live.push_back(img->cacheKey());
    std::erase_if(entries_, [&](const Entry& e) {
        if (std::find(live.begin(), live.end(), e.sourceKey) != live.end()) return false;
        bytes_ -= e.image.sizeInBytes();
        return true;
    });
}

// ---- drawing entry -----------------------------------------------------------------------

namespace {

// Draws the rendering of picture for params with its top-left corner at pos, making and drawing
// only the part that falls on the painter's device, a band of rows at a time (bounded memory
// for print-size photos).
void drawRenderingInBands(QPainter& p, const QImage& picture, const PhotoRenderParams& params,
                          QPoint pos) {
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    const QRect visible = QRect(pos, params.size()).intersected(device);
    for (int y = visible.top(); y <= visible.bottom(); y += kBandRows) {
        const QRect band(visible.left(), y, visible.width(),
                         std::min(kBandRows, visible.bottom() + 1 - y));
        const QImage part = RenderPhoto(picture, params, band.translated(-pos));
        if (!part.isNull()) p.drawImage(band.topLeft(), part);
    }
}

// Draws R with its pure white pixels transparent, a band of rows at a time.
void drawKeyedInBands(QPainter& p, const QImage& R, QPoint pos, QRgb key) {
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    const QRect visible = QRect(pos, R.size()).intersected(device);
    for (int y = visible.top(); y <= visible.bottom(); y += kBandRows) {
        const QRect band(visible.left(), y, visible.width(),
                         std::min(kBandRows, visible.bottom() + 1 - y));
        const QImage part = KeyTransparent(R.copy(band.translated(-pos)), key);
        if (!part.isNull()) p.drawImage(band.topLeft(), part);
    }
}

}  // namespace

void PageRenderer::DrawPhotoItem(QPainter& p, int target, int, int item, int) {
    if (item < 1 || item > f.list().High()) return;
    TItemStatus& P = f.list().items[item];

    // 1. Size cap of turned photos; the item keeps the new size, so this shows once.
    if (exceedsTurnCap(P)) {
        f.feedback().information(sizeCapText());
        CapTurnedPhotoSize(P);
    }
    // 2.
    P.color = kColorWhite;
    // 3. The box in target pixels.
    const int cx = ToPxX(target, P.centerX), cy = ToPxY(target, P.centerY);
    const int w = ToPxX(target, P.width), h = ToPxY(target, P.height);
    const int left = originX + cx - w / 2, top = originY + cy - h / 2;
    const int right = originX + cx + w / 2, bottom = originY + cy + h / 2;
    const int bw = right - left, bh = bottom - top;
    const QRgb key = rgbFromRef(P.transColor);

    PhotoRenderParams params;
    params.bw = bw;
    params.bh = bh;
    params.angle = P.angle;

    if (target == dtPrintBitmap) {
        if (P.isBitmap) {
            const QImage& cached = f.pages().cache.imageDrawing(P.imageNo, false);
            if (cached.isNull() || cached.width() == 0 || cached.height() == 0) {
                f.feedback().showmess(QStringLiteral("画像エラー(エラーコード：31)"));
                return;
            }
            const QImage work = cached.convertToFormat(QImage::Format_RGB32);
            if (work.isNull()) {
                f.feedback().showmess(QStringLiteral("画像エラー(エラーコード：32)"));
                return;
            }
            if (bw <= 0 || bh <= 0) return;
            // Turned also at angle 0: the square with green corners, keyed by transColor.
            params.turned = true;
            params.fill = kCornerGreen;
            params.keyed = true;
            params.key = key;
            drawRenderingInBands(p, work, params,
                                 turnedTopLeft(left, top, bw, bh, turnSquare(bw, bh).D));
            return;
        }
        QImage pic;
        bool stepFailed = false;
        try {
            pic = LoadJpegFull(f.layout().photoStoreFile(WorkLayout::photoName(P.photoNo, true)));
        } catch (const std::exception&) {
            stepFailed = true;
            pic = QImage();
        }
        if (stepFailed) f.feedback().showmess(QStringLiteral("画像エラー(エラーコード：33)"));
        if (pic.isNull() || pic.width() == 0 || pic.height() == 0) {
            f.feedback().showmess(QStringLiteral("画像エラー(エラーコード：30)"));
            return;
        }
        if (bw <= 0 || bh <= 0) return;
        if (P.angle == 0) {
            drawRenderingInBands(p, pic, params, QPoint(left, top));
            return;
        }
        ChangeWhiteToWhiteOne(pic);
        // The turned picture is made in the memory of the previous one when it has the same
        // size (turned photos of one size on a page, or the same photo on page after page), so
        // its pages are not faulted in anew each time; a large one is not kept.
        thread_local QImage R;
        try {
            QImage B = StretchPicture(pic, bw, bh);
            pic = QImage();
            // RotateBitmap normalises its angle modulo 3600 tenths, so the angle is reduced
            // first to keep the product in range.
            RotateBitmapInto(B, (P.angle % 360) * 10, false, true, R);
        } catch (const std::exception&) {
            R = QImage();
            return;  // B always has the box's size and 32 bits: only memory can run out
        }
        if (R.isNull()) return;
        const QPoint pos(Round(left - (R.width() - bw) / 2.0),
                         Round(top - (R.height() - bh) / 2.0));
        drawKeyedInBands(p, R, pos, kPureWhite);
        if (R.sizeInBytes() > kMaxKeptTurnedBytes) R = QImage();
        return;
    }

    const ScreenPhoto sp = screenPhoto(target, P);
    if (!sp.thumb) return;
    if (!sp.cacheable) {
        drawRenderingInBands(p, *sp.thumb, sp.params, sp.pos);
        return;
    }
    photoCache.keepOnlyPicturesOf(f.pages().cache);
    const QImage& r = photoCache.rendering(*sp.thumb, sp.params);
    if (!r.isNull()) p.drawImage(sp.pos, r);
}

PageRenderer::ScreenPhoto PageRenderer::screenPhoto(int target, const TItemStatus& P) const {
    // Screen-like targets draw from the thumbnail; an empty slot draws nothing.
    return screenPhoto(target, P, f.pages().cache.imageDrawing(P.imageNo, true),
                       QPoint(originX, originY));
}

PageRenderer::ScreenPhoto PageRenderer::screenPhoto(int target, const TItemStatus& P,
                                                    const QImage& thumb, QPoint origin) const {
    ScreenPhoto sp;
    const int originX = origin.x(), originY = origin.y();
    const int cx = ToPxX(target, P.centerX), cy = ToPxY(target, P.centerY);
    const int w = ToPxX(target, P.width), h = ToPxY(target, P.height);
    const int left = originX + cx - w / 2, top = originY + cy - h / 2;
    const int bw = originX + cx + w / 2 - left, bh = originY + cy + h / 2 - top;
    if (thumb.isNull() || thumb.width() == 0 || thumb.height() == 0 || bw <= 0 || bh <= 0)
        return sp;
    sp.thumb = &thumb;
    PhotoRenderParams& params = sp.params;
    params.bw = bw;
    params.bh = bh;
    params.angle = P.angle;
    const QRgb key = rgbFromRef(P.transColor);
    sp.pos = QPoint(left, top);
    if (P.angle != 0) {
        params.turned = true;
        params.fill = P.isBitmap ? kCornerGreen : kCornerGrey;
        params.keyed = true;
        params.key = P.isBitmap ? key : kCornerGrey;
        sp.pos = turnedTopLeft(left, top, bw, bh, turnSquare(bw, bh).D);
    } else {
        params.angle = 0;
        params.keyed = P.isBitmap;
        params.key = key;
        params.fill = kCornerGreen;
    }
    const QSize size = params.size();
    sp.cacheable = qint64(size.width()) * size.height() <= kMaxCachedPixels;
    return sp;
}

std::optional<PageRenderer::ScreenPhoto> PageRenderer::renderingToMake(
    int target, const TItemStatus& P, const QImage& thumb, QPoint origin, QRect device) const {
    // A photo over the size cap is drawn at its new size, which the drawing sets first:
    // nothing can be made for it beforehand.
    if (P.kind != kPhoto || exceedsTurnCap(P)) return std::nullopt;
    ScreenPhoto sp = screenPhoto(target, P, thumb, origin);
    if (!sp.thumb || !sp.cacheable || !QRect(sp.pos, sp.params.size()).intersects(device))
        return std::nullopt;
    return sp;
}

namespace {

// The thumbnail slot a photo item draws from (imageDrawing's rule: slot 1 outside 1..16).
int thumbnailSlotOf(const TItemStatus& P) {
    return P.imageNo >= 1 && P.imageNo <= kCacheSlots ? P.imageNo : 1;
}

}  // namespace

void PageRenderer::preparePhotoRenderings(int target) {
    const QImage* image = target_.image;
    if (!image || (target != dtScreen && target != dtNavigator && target != dtPreview)) return;
    photoCache.keepOnlyPicturesOf(f.pages().cache);
    const QRect device = image->rect();
    std::vector<PhotoDrawCache::Request> wanted;
    for (int i = 1; i <= f.list().High(); ++i) {
        const TItemStatus& P = f.list().items[i];
        const auto sp = renderingToMake(target, P, f.pages().cache.imageDrawing(P.imageNo, true),
                                        QPoint(originX, originY), device);
        if (!sp) continue;
        PhotoDrawCache::Request& r = wanted.emplace_back(*sp->thumb, sp->params);
        if (target != dtScreen) continue;
        for (EarlyRendering& e : early_[thumbnailSlotOf(P)])
            if (e.sourceKey == sp->thumb->cacheKey() && e.params == sp->params) r.made = e.image;
    }
    if (target == dtScreen)
        for (std::vector<EarlyRendering>& slot : early_) slot.clear();
    photoCache.prepare(wanted);
}

void PageRenderer::renderScreenPhotosDuringNextLoad() {
    for (std::vector<EarlyRendering>& slot : early_) slot.clear();
    armedLoad_ = true;
    f.onThumbnailsOfNextLoad([this](int slot, const QImage& thumb) {
        // Runs on the load's threads, one call per slot: it reads the items and the view and
        // writes only early_[slot]. The screen's origin is the one the repaint will take.
        const QPoint origin(cPosX(), cPosY());
        const QRect device(0, 0, qMax(1, f.view().canvasWidth), qMax(1, f.view().canvasHeight));
        std::vector<EarlyRendering>& made = early_[static_cast<std::size_t>(slot)];
        for (int i = 1; i <= f.list().High(); ++i) {
            const TItemStatus& P = f.list().items[i];
            if (thumbnailSlotOf(P) != slot) continue;
            const auto sp = renderingToMake(dtScreen, P, thumb, origin, device);
            if (!sp) continue;
            made.push_back(
                {thumb.cacheKey(), sp->params,
                 RenderPhoto(thumb, sp->params, QRect(QPoint(0, 0), sp->params.size()))});
        }
    });
}

}  // namespace tav
