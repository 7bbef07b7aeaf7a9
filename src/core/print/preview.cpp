/*
 * Computes the geometry of the print preview and paints it in a second step. layoutPreview turns
 * the printer metrics and page size into rectangles, turns and picture sizes; the caller draws the
 * front and back pages at those sizes, and drawPreview composes them with the printer, sheet,
 * margins and hole marks. Both steps must get the same PreviewInput, since drawPreview takes the
 * book type and page size from it again. Positions are in frame pixels and are shifted by the
 * scene's origin only while painting, while hole marks start in page units and are scaled to each
 * picture.
 */
#include "print/preview.h"

#include <QPainter>
#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "book/booktype.h"
#include "render/pagerenderer.h"
#include "tavdef.h"

namespace tav {

namespace {

// Colours of the printer drawing (COLORREF values of the design).
constexpr std::uint32_t kFrameCream = 0x00F0FBFF;
constexpr std::uint32_t kBedColor = 14151671;
constexpr std::uint32_t kBedStripColor = 11916769;
constexpr std::uint32_t kGuideColor = 13692663;
constexpr std::uint32_t kGuideTopColor = 14743548;
constexpr std::uint32_t kArrowBack = 14743548;
constexpr std::uint32_t kArrowColor = 12615808;
constexpr std::uint32_t kSilver = 0x00C0C0C0;
constexpr std::uint32_t kGrey = 0x00808080;

constexpr int kSheetHeight = 300;      // sheet outline height in the view
constexpr int kMaxViewPx = 2000;       // bound of any drawn size (degenerate metrics)
constexpr double kZeroStandIn = 0.01;  // stands in for a 0 before it divides or is divided
// A page area 170 pixels wide gives a back picture 100 wide.
constexpr double kBackShrink = 1.7;
const QString kPetitName = QStringLiteral("Petit");

// Keeps the ratios in layoutPreview finite when a metric is 0; a margin of 0 still rounds to 0
// pixels.
double nz(double v) {
    return v == 0 ? kZeroStandIn : v;
}
int boundPx(int v) {
    return std::clamp(v, 0, kMaxViewPx);
}

// X(v) and Y(v) of the preview target: units to pixels of the page picture PreBm.
struct PreviewScale {
    double kx = 0, ky = 0;
    // With a 210 pixel picture of a page 2100 wide, kx is 0.1 and X(310) is 31. A page size of 0
    // gives scale 0, and the marks then collapse and are skipped by ellipseGdi.
    PreviewScale(const QSize& preBm, int pageWidth, int pageHeight)
        : kx(pageWidth > 0 ? double(preBm.width()) / pageWidth : 0),
          ky(pageHeight > 0 ? double(preBm.height()) / pageHeight : 0) {}
    int X(double v) const { return Round(v * kx); }
    int Y(double v) const { return Round(v * ky); }
};

// An outline ellipse in the bounding box x1..x2-1, y1..y2-1 (corners in any order).
void ellipseGdi(QPainter& p, int x1, int y1, int x2, int y2) {
    // Marks measured up from the bottom edge arrive with y1 below y2, so the corners are sorted
    // first.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    // Qt's one pixel outline reaches one pixel past the rectangle's size, hence the extra 1: for
    // x1 = 10 and x2 = 20 the width is 9 and the outline covers 10 to 19.
    p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// Once measured from the left edge and once mirrored from the right edge.
void ellipseBothEnds(QPainter& p, int W, int x1, int y1, int x2, int y2) {
    ellipseGdi(p, x1, y1, x2, y2);
    // With W = 210, a mark from 31 to 37 is mirrored to 173 to 179.
    ellipseGdi(p, W - x2, y1, W - x1, y2);
}

// The hole marks of a layout on an image of W x H pixels.
void drawHoleMarks(QPainter& p, SheetLayout layout, bool front, int side, int W, int H,
                   const PreviewScale& s, int innerWidth, int preBmHeight) {
    p.save();
    p.setPen(QPen(colorFromRef(kColorSkyBlue), 1));
    p.setBrush(Qt::NoBrush);
    const auto X = [&](double v) { return s.X(v); };
    const auto Y = [&](double v) { return s.Y(v); };
    switch (layout) {
        case SheetLayout::Extra:
            // Three marks from each end, centred 182, 364 and 546 units from the edge.
            for (int k = 0; k < 3; ++k)
                ellipseBothEnds(p, W, X(162 + 182 * k), Y(20), X(202 + 182 * k), Y(60));
            break;
        case SheetLayout::Grand:
            ellipseBothEnds(p, W, X(310), Y(50), X(370), Y(110));
            // The third mark sits on the middle of the picture, so it is placed from W / 2 and
            // needs no mirror image.
            ellipseGdi(p, W / 2 - X(30), Y(50), W / 2 + X(30), Y(110));
            break;
        case SheetLayout::Basic:
            ellipseBothEnds(p, W, X(310), Y(50), X(370), Y(110));
            break;
        case SheetLayout::Small:
            // The front and back of this layout have their marks at different distances from the
            // edges, so the caller's front flag matters here.
            if (front)
                ellipseBothEnds(p, W, X(410), Y(20), X(470), Y(80));
            else
                ellipseBothEnds(p, W, X(310), Y(50), X(370), Y(110));
            break;
        case SheetLayout::Petit:
            // The column of marks lies along one edge chosen by the side, so side 0 gets none;
            // innerWidth divides below and must be positive.
            if ((side != 1 && side != 2) || innerWidth <= 0) break;
            if (front) {
                // Rounds the height down to an even number, so 297 becomes 296; the front column
                // is measured up from there.
                const int h = preBmHeight / 2 * 2;
                // The column's centre is 43 units from the left edge for side 1 and from the right
                // edge for side 2, scaled by the inner width instead of by PreviewScale.
                const int cx = side == 1 ? Round(double(W) * 43 / innerWidth)
                                         : Round(double(W) * (innerWidth - 43) / innerWidth);
                // 22 marks, 60 units apart: the first spans 22 to 58 units above h, the last 1282
                // to 1318.
                for (int i = 1; i <= 22; ++i)
                    ellipseGdi(p, cx - X(18), h - Y(60 * i - 38), cx + X(18), h - Y(60 * i - 2));
            } else {
                // The back column has 23 marks, starting at 17 to 53 units above the bottom edge,
                // and is centred 55 units from the side edge.
                for (int i = 0; i <= 22; ++i) {
                    const int y1 = H - Y(60 * i + 17), y2 = H - Y(60 * i + 53);
                    if (side == 1)
                        ellipseGdi(p, X(37), y1, X(73), y2);
                    else
                        ellipseGdi(p, W - X(73), y1, W - X(37), y2);
                }
            }
            break;
        case SheetLayout::None:
            break;
    }
    p.restore();
}

// The white binding strip of an inner page picture: the top strip for a turned page, the
// strip at the binding edge for "Petit" (none for side 0).
void drawBindingStrip(QPainter& p, bool turned, int side, int W, int H, int strip) {
    if (strip <= 0) return;
    if (turned)
        PageRenderer::FillRectGdi(p, 0, 0, W, strip, Qt::white);
    else if (side == 1)
        PageRenderer::FillRectGdi(p, 0, 0, strip, H, Qt::white);
    else if (side == 2)
        PageRenderer::FillRectGdi(p, W - strip, 0, W, H, Qt::white);
}

int stripWidth(const QString& t, int extent) {
    // The strip takes the same share of the picture as the spine takes of the inner width: a spine
    // of 150 in an inner width of 1500 gives 20 of 200 pixels. A type without an inner width gets
    // no strip.
    const int inner = bookTypeSizes(t).innerWidth;
    if (inner <= 0) return 0;
    return Round(double(extent) * bookTypeSpine(t) / inner);
}

QImage fitTo(const QImage& img, const QSize& size) {
    // A null result is allowed: drawPreview then leaves the page area white and still draws the
    // strip and marks.
    if (img.isNull() || size.isEmpty()) return {};
    if (img.size() == size) return img;
    return img.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

QImage turnForPreview(const QImage& page, PreviewTurn turn) {
    if (page.isNull()) return {};
    // Quarter and half turns of QImage::transformed are exact pixel moves.
    const int degrees = turn == PreviewTurn::Clockwise          ? 90
                        : turn == PreviewTurn::CounterClockwise ? 270
                                                                : 180;
    return page.transformed(QTransform().rotate(degrees));
}

PreviewLayout layoutPreview(const PreviewInput& in) {
    PreviewLayout L;
    const PrinterMetrics& m = in.metrics;
    const QString& t = in.bookTypeName;
    L.turned = pageTurnedOnSheet(t);
    L.side = in.pageSide;
    L.inner = in.pageIndex > 0;

    // Page size as a share of the sheet in each direction; multiplied by the outline's size it
    // gives the page in frame pixels.
    const double rW = nz(in.pageWidth) / nz(m.paperSize01.width());
    const double rH = nz(in.pageHeight) / nz(m.paperSize01.height());
    const double paperW = nz(m.paperPx.width()), paperH = nz(m.paperPx.height());

    // Sheet outline: 300 high, right edge on the right paper guide, bottom one pixel above it.
    const QRect& right = PreviewLayout::printerRight;
    // Keeps the paper's proportions at the fixed height: 2100 x 2970 device pixels give a width of
    // 212.
    const int wakuW = boundPx(Round(paperW / (paperH / kSheetHeight)));
    // For a width of 212 the outline starts at x = 372 - 212 = 160 and y = 215 + 95 - 300 - 1 = 9.
    L.waku = QRect(right.left() - wakuW, right.top() + right.height() - kSheetHeight - 1, wakuW,
                   kSheetHeight);

    // Device pixels per frame pixel, used to shrink the margins.
    const double sx = paperW / nz(wakuW), sy = paperH / kSheetHeight;
    L.mL = boundPx(Round(nz(m.offsetPx.x()) / sx));
    L.mT = boundPx(Round(nz(m.offsetPx.y()) / sy));
    // The far margins are what remains of the paper after the offset and the printable size; a
    // negative remainder is clamped to 0.
    L.mR = boundPx(Round(nz(m.paperPx.width() - m.printablePx.width() - m.offsetPx.x()) / sx));
    L.mB = boundPx(Round(nz(m.paperPx.height() - m.printablePx.height() - m.offsetPx.y()) / sy));

    const QRect& left = PreviewLayout::printerLeft;
    L.tome = QRect(L.waku.left() - 17, 215, 17, 95);
    // The clip is shown only if it clears the left guide, which ends at x = 57; that holds for
    // sheets up to 298 pixels wide.
    L.tomeVisible = L.tome.left() >= left.left() + left.width();

    L.hokoImg = QRect(L.waku.left() + L.waku.width() / 2 - 121 / 2, 352, 121, 17);
    L.hokoImg2 = QRect(L.hokoImg.left() + 18, 378, 86, 20);

    int areaW, areaH;
    // A turned page has its width along the sheet's height, so the two extents change places. With
    // an outline of 210 x 300, a sheet of 2100 x 3000 and a page of 1000 x 1500, areaH is 100 and
    // areaW 150; preBm is then 100 x 150 and fills the area after a quarter turn.
    if (L.turned) {
        areaH = boundPx(Round(L.waku.width() * rW));
        areaW = boundPx(Round(L.waku.height() * rH));
    } else {
        areaW = boundPx(Round(L.waku.width() * rW));
        areaH = boundPx(Round(L.waku.height() * rH));
    }
    // Anchored to the outline's bottom right corner; a page larger than the sheet sticks out to
    // the left and above.
    L.paperArea = QRect(L.waku.left() + L.waku.width() - areaW,
                        L.waku.top() + L.waku.height() - areaH, areaW, areaH);
    // The half turn of the view swaps the margins, so the right margin is taken off on the left
    // and the bottom margin at the top.
    L.pintingArea =
        QRect(L.waku.left() + L.mR, L.waku.top() + L.mB, std::max(0, L.waku.width() - L.mL - L.mR),
              std::max(0, L.waku.height() - L.mT - L.mB));
    L.preBm = L.turned ? QSize(areaH, areaW) : QSize(areaW, areaH);

    // An unturned Petit page needs just the half turn of the view. Other pages take a quarter turn
    // whose direction follows the side; with any other side value the last page index turns one
    // way and the rest the other.
    if (!L.turned && sheetLayoutFor(t) == SheetLayout::Petit)
        L.frontTurn = PreviewTurn::Half;
    else if (in.pageSide == 1)
        L.frontTurn = PreviewTurn::CounterClockwise;
    else if (in.pageSide == 2)
        L.frontTurn = PreviewTurn::Clockwise;
    else
        L.frontTurn = in.pageIndex == kPageIndexCount - 1 ? PreviewTurn::CounterClockwise
                                                          : PreviewTurn::Clockwise;

    // Page index 0 skips this block, so it keeps a zero strip and has no back.
    if (L.inner) {
        // The strip runs across the page's own width: the height of a turned picture.
        L.bindingStrip = stripWidth(t, L.turned ? areaH : areaW);
        L.back = backOfLeaf(in.pageIndex, in.pageSide);
        L.hasBack = L.back.valid;
    }
    if (L.hasBack) {
        const int w = Round(areaW / kBackShrink), h = Round(areaH / kBackShrink);
        // The back picture stands to the right of the sheet, with its lower edge 20 pixels above
        // the top of the right guide.
        L.image4 = QRect(right.left() + 12, right.top() - h - 20, w, h);
        L.backPreBm = L.turned ? QSize(h, w) : QSize(w, h);
        // The direction depends on the side of the back page, not on that of the front.
        L.backTurn = !L.turned              ? PreviewTurn::Half
                     : L.back.pageSide == 1 ? PreviewTurn::CounterClockwise
                                            : PreviewTurn::Clockwise;
        L.backBindingStrip = stripWidth(t, L.turned ? h : w);
    }

    // Starts from the fixed frame and grows to hold whatever sticks out, so a wide sheet can give
    // the scene a negative left edge.
    QRect scene(0, 0, 433, 430);
    scene |= L.waku;
    scene |= L.paperArea;
    if (L.tomeVisible) scene |= L.tome;
    scene |= L.hokoImg;
    // The 14 extra pixels leave room for the marker and caption drawn above the back picture.
    if (L.hasBack) scene |= L.image4.adjusted(0, -14, 0, 0);
    L.sceneRect = scene;
    return L;
}

QImage drawPreview(const PreviewLayout& L, const PreviewInput& in, const QImage& front,
                   const QImage& back) {
    const QString& t = in.bookTypeName;
    const SheetLayout layout = sheetLayoutFor(t);
    const int innerWidth = bookTypeSizes(t).innerWidth;
    QImage scene(L.sceneRect.size(), QImage::Format_RGB32);
    if (scene.isNull()) return {};
    scene.fill(colorFromRef(kFrameCream));
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing, false);
    // From here on the layout's frame coordinates can be used unchanged, even when the scene
    // starts at a negative position.
    p.translate(-L.sceneRect.topLeft());

    // Printer body, paper bed, guides.
    p.setPen(Qt::NoPen);
    p.setBrush(colorFromRef(kGuideColor));
    p.drawRoundedRect(QRect(16, 308, 401, 117), 12, 12);
    p.setBrush(colorFromRef(kGuideTopColor));
    p.drawRoundedRect(QRect(24, 312, 385, 33), 8, 8);
    p.setPen(colorFromRef(kGrey));
    p.drawText(QRect(24, 312, 385, 33), Qt::AlignCenter, QStringLiteral("プリンタ"));
    p.setPen(QPen(colorFromRef(kGrey), 2));
    p.setBrush(colorFromRef(kBedColor));
    p.drawRect(QRect(40, 217, 333, 93));
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(56, 221, 5, 88), colorFromRef(kBedStripColor));
    p.fillRect(PreviewLayout::printerLeft, colorFromRef(kGuideColor));
    p.fillRect(PreviewLayout::printerRight, colorFromRef(kGuideColor));
    p.fillRect(QRect(42, 209, 13, 6), colorFromRef(kGuideTopColor));
    p.fillRect(QRect(374, 209, 13, 6), colorFromRef(kGuideTopColor));
    if (L.tomeVisible) p.fillRect(L.tome, colorFromRef(kBedStripColor));

    // The sheet and the page on it.
    p.fillRect(L.waku, Qt::white);
    // The page gets an image of its own so that the strip, masks and marks are clipped to its
    // outline. An empty area gives a null image and just the page is left out.
    QImage printImage(L.paperArea.size(), QImage::Format_RGB32);
    if (!printImage.isNull()) {
        printImage.fill(Qt::white);
        QPainter q(&printImage);
        q.setRenderHint(QPainter::Antialiasing, false);
        const QImage turned = turnForPreview(fitTo(front, L.preBm), L.frontTurn);
        if (!turned.isNull()) q.drawImage(0, 0, turned);
        if (L.inner) {
            const int W = printImage.width(), H = printImage.height();
            drawBindingStrip(q, L.turned, L.side, W, H, L.bindingStrip);
            // The unprintable margins of the sheet, white.
            PageRenderer::FillRectGdi(q, 0, H - L.mT, W, H, Qt::white);
            PageRenderer::FillRectGdi(q, W - L.mL, 0, W, H, Qt::white);
            // The page sits in the sheet's bottom right corner, so its bottom and right edges meet
            // the margins mT and mL. The opposite margins reach it only if it is about as high or
            // as wide as the sheet; 2 pixels allow for rounding.
            if (std::abs(L.waku.height() - L.paperArea.height()) <= 2)
                PageRenderer::FillRectGdi(q, 0, 0, W, L.mB + 1, Qt::white);
            if (std::abs(L.waku.width() - L.paperArea.width()) <= 2)
                PageRenderer::FillRectGdi(q, 0, 0, L.mR + 1, L.waku.height(), Qt::white);
            // Drawn after the strip and the masks, which would otherwise paint over the marks.
            drawHoleMarks(q, layout, true, L.side, W, H,
                          PreviewScale(L.preBm, in.pageWidth, in.pageHeight), innerWidth,
                          L.preBm.height());
        }
        // The painter is ended before its image is used as a source for the scene.
        q.end();
        p.drawImage(L.paperArea.topLeft(), printImage);
    }
    p.setBrush(Qt::NoBrush);
    PageRenderer::FrameRectGdi(p, L.waku.left(), L.waku.top(), L.waku.left() + L.waku.width(),
                               L.waku.top() + L.waku.height(), colorFromRef(kSilver));
    PageRenderer::FrameRectGdi(
        p, L.pintingArea.left(), L.pintingArea.top(), L.pintingArea.left() + L.pintingArea.width(),
        L.pintingArea.top() + L.pintingArea.height(), colorFromRef(kSilver), true);
    PageRenderer::FrameRectGdi(
        p, L.paperArea.left(), L.paperArea.top(), L.paperArea.left() + L.paperArea.width(),
        L.paperArea.top() + L.paperArea.height(), colorFromRef(kColorSkyBlue));

    // Feed arrow and its caption.
    p.fillRect(L.hokoImg, colorFromRef(kArrowBack));
    p.setPen(Qt::NoPen);
    p.setBrush(colorFromRef(kArrowColor));
    // A triangle pointing down: its base is the top edge of the box, its tip lies 17 pixels lower
    // in the middle.
    p.drawPolygon(QPolygon({L.hokoImg.topLeft(), L.hokoImg.topLeft() + QPoint(120, 0),
                            L.hokoImg.topLeft() + QPoint(60, 17)}));
    p.fillRect(L.hokoImg2, colorFromRef(kArrowColor));
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(L.hokoImg2.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("給紙方向"));

    // The back of the leaf.
    if (L.hasBack && !L.image4.isEmpty()) {
        QImage image4(L.image4.size(), QImage::Format_RGB32);
        if (!image4.isNull()) {
            image4.fill(Qt::white);
            QPainter q(&image4);
            q.setRenderHint(QPainter::Antialiasing, false);
            const QImage turned = turnForPreview(fitTo(back, L.backPreBm), L.backTurn);
            // A missing back picture leaves this area white, with the strip, marks and frame still
            // drawn.
            if (!turned.isNull()) q.drawImage(QRect(QPoint(0, 0), image4.size()), turned);
            const int W = image4.width(), H = image4.height();
            drawBindingStrip(q, L.turned, L.back.pageSide, W, H, L.backBindingStrip);
            // Passing false for front selects the back pattern of the marks; the scale comes from
            // the smaller back picture, so they shrink with it.
            drawHoleMarks(q, layout, false, L.back.pageSide, W, H,
                          PreviewScale(L.backPreBm, in.pageWidth, in.pageHeight), innerWidth,
                          L.backPreBm.height());
            PageRenderer::FrameRectGdi(q, 0, 0, W, H, colorFromRef(kSilver));
            q.end();
            p.drawImage(L.image4.topLeft(), image4);
        }
        // The marker starts 12 pixels above the picture, inside the space that layoutPreview added
        // to the scene.
        p.fillRect(QRect(L.image4.left(), L.image4.top() - 12, 21, 9), colorFromRef(kSilver));
        p.setFont(QFont(p.font().family(), 8));
        p.setPen(colorFromRef(kGrey));
        p.drawText(QPoint(L.image4.left() + 25, L.image4.top() - 3), QStringLiteral("うら面"));
    }
    return scene;
}

}  // namespace tav
