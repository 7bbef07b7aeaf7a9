// Drawing targets, their scales and origins, the unit/pixel/page conversions and the repaint
// entry MPaint.
#include "render/pagerenderer.h"

#include "book/booktype.h"
#include "imaging/parallel.h"

namespace tav {

PageRenderer::PageRenderer(TForm2& form) : f(form) {}

// While armedLoad_ is set, a page load may still call into this object, so the callback is
// withdrawn before the members go away.
PageRenderer::~PageRenderer() {
    if (armedLoad_) f.onThumbnailsOfNextLoad(nullptr);
}

// Also records the sizes the later conversions read. The screen and print bitmap branches record
// nothing, and neither does a missing image, so targetWidth, targetPageWidth and the rest then
// keep the values they had before.
QImage* PageRenderer::TargetCanvas(int target) {
    QImage* img = target_.image;
    if (!img || img->isNull()) return nullptr;
    if (target == dtNavigator) {
        // Runs before the page size is read, so the thumbnail is measured with the values this
        // call leaves in the book.
        f.book().setTavType();
        targetPageWidth = f.book().pageWidth;
        targetPageHeight = f.book().pageHeight;
        targetWidth = img->width();
        targetHeight = img->height();
    } else if (target == dtPreview) {
        targetPageWidth = f.book().pageWidth;
        targetPageHeight = f.book().pageHeight;
        targetWidth = img->width();
        targetHeight = img->height();
    }
    return img;
}

// Without an image p stays inactive instead of failing; MPaint tests isActive() for this before it
// runs the passes.
void PageRenderer::BeginTargetPainter(QPainter& p, int target) {
    QImage* img = TargetCanvas(target);
    if (!img || img->isNull()) return;
    p.begin(img);
    PrepareTargetPainter(p);
}

void PageRenderer::PrepareTargetPainter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

double PageRenderer::amp() const {
    return f.view().amp();
}

int PageRenderer::cPosX() const {
    return f.view().cPosX();
}
int PageRenderer::cPosY() const {
    return f.view().cPosY();
}

double PageRenderer::ScaleX(int target) const {
    switch (target) {
        case dtScreen:
            return amp();
        case dtPreview:
            // A preview 1050 pixels wide for a page of 2100 units gives 0.5 pixels per unit. A
            // page without width gives 0, which avoids the division by zero.
            return f.book().pageWidth > 0 ? double(imageWidth()) / f.book().pageWidth : 0.0;
        case dtPrintBitmap:
            return target_.scaleX;
        default:
            return target_.scaleX;
    }
}

double PageRenderer::ScaleY(int target) const {
    switch (target) {
        case dtScreen:
            return amp();
        case dtPreview:
            return f.book().pageHeight > 0 ? double(imageHeight()) / f.book().pageHeight : 0.0;
        case dtPrintBitmap:
            return target_.scaleY;
        default:
            return target_.scaleY;
    }
}

// Convert a whole length in one call, since rounded parts need not add up: at 0.4 pixels per unit,
// 4 units give 2 pixels, but 8 units give 3, not 4.
int PageRenderer::ToPxX(int target, double units) const {
    return Round(ScaleX(target) * units);
}
int PageRenderer::ToPxY(int target, double units) const {
    return Round(ScaleY(target) * units);
}

int PageRenderer::PageWidthPx(int target) const {
    if (target == dtScreen) return Round(f.book().pageWidth * amp());
    // targetPageWidth is set by TargetCanvas, which must have run for this preview. It then equals
    // pageWidth and the result is the image width.
    if (target == dtPreview)
        return f.book().pageWidth > 0
                   ? Round(double(targetPageWidth) * imageWidth() / f.book().pageWidth)
                   : 0;
    return Round(targetPageWidth * target_.scaleX);
}

int PageRenderer::PageHeightPx(int target) const {
    if (target == dtScreen) return Round(f.book().pageHeight * amp());
    if (target == dtPreview)
        return f.book().pageHeight > 0
                   ? Round(double(targetPageHeight) * imageHeight() / f.book().pageHeight)
                   : 0;
    return Round(targetPageHeight * target_.scaleX);
}

int PageRenderer::LeftExtentPx(int target) const {
    if (target == dtPrintBitmap) return target_.paperPx.width();
    const int w = PageWidthPx(target);
    if (f.book().currentPage == 0) return w / 2;
    if (f.book().bookTypeName == kPetit) return w;
    // On a spread the spine is taken off the page width: 1000 pixels at 0.5 pixels per unit with a
    // spine of 40 units leaves 980.
    return w - ToPxX(target, bookTypeSpine(f.book().bookTypeName));
}

int PageRenderer::HalfHeightPx(int target) const {
    if (target == dtPrintBitmap) return target_.paperPx.height();
    return PageHeightPx(target) / 2;
}

int PageRenderer::OnePageSpinePx(int W) const {
    const int inner = bookTypeSizes(f.book().bookTypeName).innerWidth;
    const int spine = bookTypeSpine(f.book().bookTypeName);
    if (inner <= 0 || spine <= 0) return 0;
    // The strip keeps the spine's share of the inner page: width 2000, spine 50 and W = 1000 give
    // 1000 / 40 = 25 pixels. The cast keeps the fraction of the ratio, and the check above keeps
    // both divisors above zero.
    return Round(W / (double(inner) / spine));
}

void PageRenderer::PlaceOrigin(int target) {
    if (target == dtScreen) {
        originX = cPosX();
        originY = cPosY();
        return;
    }
    // The thumbnail centre comes from targetWidth and targetHeight, so TargetCanvas has to run
    // first.
    if (target != dtPreview && target != dtPrintBitmap) {
        originX = targetWidth / 2;
        originY = targetHeight / 2;
        return;
    }
    // Measured on the target itself, not through targetWidth, so a print page on a paint device
    // works too, although TargetCanvas returns early for it.
    const int W = imageWidth(), H = imageHeight();
    originY = H / 2;
    const bool petit = f.book().bookTypeName == kPetit;
    if (f.book().currentPage == 0)
        originX = W / 2;
    else if (f.book().pageSide == 1)
        originX = petit ? W : W - OnePageSpinePx(W);
    else
        originX = petit ? 0 : OnePageSpinePx(W);
}

// The y origin is the middle of the page, hence the added half height. Side 2 starts at the
// origin, so x stays; side 1 ends there, less the spine. With inner size 2000 by 2800 and spine
// 50, (-100, 0) on side 1 becomes (1850, 1400).
QPoint PageRenderer::CnvPointToPage(int x, int y) const {
    const BookSizes s = bookTypeSizes(f.book().bookTypeName);
    if (f.book().currentPage == 0)
        return {Round(x + s.coverWidth / 2.0), Round(y + s.coverHeight / 2.0)};
    const int py = Round(y + s.innerHeight / 2.0);
    if (f.book().pageSide == 2) return {x, py};
    if (f.book().bookTypeName == kPetit) return {x + s.innerWidth, py};
    return {x + s.innerWidth - bookTypeSpine(f.book().bookTypeName), py};
}

QPoint PageRenderer::CnvPointToOrg(int x, int y) const {
    const BookSizes s = bookTypeSizes(f.book().bookTypeName);
    if (f.book().currentPage == 0)
        return {Round(x - s.coverWidth / 2.0), Round(y - s.coverHeight / 2.0)};
    const int oy = Round(y - s.innerHeight / 2.0);
    if (f.book().pageSide == 2) return {x, oy};
    if (f.book().bookTypeName == kPetit) return {x - s.innerWidth, oy};
    return {x - s.innerWidth + bookTypeSpine(f.book().bookTypeName), oy};
}

void PageRenderer::MPaint(const RenderTarget& t) {
    setTarget(t);
    const int target = t.kind;
    const int savedPage = f.book().currentPage;
    if (target == dtScreen && t.image) {
        // The back buffer always matches the paint box when it is shown.
        const int w = qMax(1, f.view().canvasWidth), h = qMax(1, f.view().canvasHeight);
        if (t.image->width() != w || t.image->height() != h)
            *t.image = QImage(w, h, QImage::Format_RGB32);
        originX = cPosX();
        originY = cPosY();
        // The bands of the base are split over the cores a moment later: the workers wake now,
        // while this thread prepares the renderings.
        rouseWorkers();
        // The renderings first: the bands of the base copy the photos that need no more.
        preparePhotoRenderings(target);
        const qint64 key = t.image->cacheKey();
        screenBaseFilled_ = fillBaseFirst && fillScreenBase();
        // Drawn whole by the passes: nothing the repaint before left out is needed any more.
        if (!screenBaseFilled_ && pending_ && pending_->imageKey == key) pending_.reset();
    }
    if (!deferredFill_) {
        QPainter p;
        BeginTargetPainter(p, target);
        if (p.isActive()) {
            // The item pass places the origin of the other targets itself; placing it here
            // as well gives the frame the same origin whatever the item pass does.
            if (target != dtScreen) PlaceOrigin(target);
            if (target != dtScreen) preparePhotoRenderings(target);
            if (screenBaseFilled_) {
                // What guides and items would draw outside this area the bands cover anyway.
                p.save();
                p.setClipRect(screenInside_);
            } else {
                DrawPageBackground(p, target);
            }
            if (target == dtScreen && !guidesHidden && !bandedGuides_) DrawGuides(p);
            DrawItems(p, target);
            if (screenBaseFilled_) p.restore();
            // A repaint that changed only part of the back buffer leaves the frame as the last
            // one drew it everywhere else: it is drawn again only over what changed.
            const bool partial = screenBaseFilled_ && lastChange_ != QRegion(t.image->rect());
            if (partial) {
                p.save();
                p.setClipRegion(lastChange_);
            }
            DrawPageFrame(p, target);
            if (partial) p.restore();
            if (target == dtScreen) DrawSelectionOverlay(p, target);
            p.end();
        }
    }
    if (target == dtScreen && t.image) {
        // What the next repaint may take for granted: this back buffer as it is now. One
        // drawn without the banded base changed all of it and leaves nothing to build on.
        if (!screenBaseFilled_) {
            lastScreen_.onlyCopies = false;
            lastChange_ = QRegion(t.image->rect());
        }
        lastScreen_.imageKey = t.image->cacheKey();
    }
    screenBaseFilled_ = bandedGuides_ = deferredFill_ = false;
    bandedItems_ = 0;
    f.book().currentPage = savedPage;
}

// ---- pixel helpers ---------------------------------------------------------------------------

void PageRenderer::FillRectGdi(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return;
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), c);
}

void PageRenderer::LineGdi(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c,
                           bool dotted) {
    if (x1 == x2 && y1 == y2) return;
    if (!dotted && (x1 == x2 || y1 == y2)) {
        // Axis-parallel solid line: one fill of the covered span, end pixel excluded.
        if (y1 == y2) {
            // Drawn leftwards, the excluded end is the left pixel: from x = 10 to x = 4 the fill
            // starts at 5 and is 6 wide, covering 5 to 10.
            if (x2 > x1)
                p.fillRect(QRect(x1, y1, x2 - x1, 1), c);
            else
                p.fillRect(QRect(x2 + 1, y1, x1 - x2, 1), c);
        } else {
            if (y2 > y1)
                p.fillRect(QRect(x1, y1, 1, y2 - y1), c);
            else
                p.fillRect(QRect(x1, y2 + 1, 1, y1 - y2), c);
        }
        return;
    }
    // General case: Bresenham walk from the start, end excluded; dotted lines draw 3 pixels
    // and skip 3, counted from the start point.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
    // err weighs the two axes against each other, and one round may step both. From (0, 0) to (3,
    // 1) it draws (0, 0), (1, 0) and (2, 1), then stops on the end point.
    int err = dx + dy, x = x1, y = y1, n = 0;
    while (!(x == x2 && y == y2)) {
        if (!dotted || (n % 6) < 3) p.fillRect(QRect(x, y, 1, 1), c);
        ++n;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
}

void PageRenderer::FrameRectGdi(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c,
                                bool dotted) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return;
    // Last covered column and row. As each side leaves out its end pixel, every corner is drawn
    // once, and a dotted pattern restarts at each corner.
    const int r = x2 - 1, b = y2 - 1;
    // Clockwise from the top-left corner, each side ending where the next one starts.
    LineGdi(p, x1, y1, r, y1, c, dotted);
    LineGdi(p, r, y1, r, b, c, dotted);
    LineGdi(p, r, b, x1, b, c, dotted);
    LineGdi(p, x1, b, x1, y1, c, dotted);
    // A 1 by 1 outline consists of four empty lines, so only this fill draws it. A dotted outline
    // one pixel thick comes out solid.
    if (r == x1 || b == y1) p.fillRect(QRect(x1, y1, r - x1 + 1, b - y1 + 1), c);
}

}  // namespace tav
