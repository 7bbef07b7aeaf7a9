/*
 * Computes the numbers a printed page needs from a book type's name, a page index and side, and
 * the printer's measurements. It keeps no state, so the functions can be called in any order. The
 * turn angle comes from a chain: sheetLayoutFor matches the name, pageTurnedOnSheet reads the
 * layout, and printTurnAngle gives planPrintPage its angle. printedSpan and printRunPlan compare
 * the name with "Petit" directly instead.
 */
#include "print/imposition.h"

#include "book/booktype.h"
#include "tavdef.h"

namespace tav {

namespace {

const QString kPetitName = QStringLiteral("Petit");

}  // namespace

SheetLayout sheetLayoutFor(const QString& t) {
    // The dispatcher's order; exactly one name matches.
    static const struct {
        const char* name;
        SheetLayout layout;
    } table[] = {
        {"Grand", SheetLayout::Grand},        {"Petit", SheetLayout::Petit},
        {"Extra", SheetLayout::Extra},        {"Extra GRAND", SheetLayout::Extra},
        {"Basic", SheetLayout::Basic},        {"ピクノート S", SheetLayout::Small},
        {"ピクノート L", SheetLayout::Grand}, {"ピクノート M", SheetLayout::Basic},
    };
    // The match is exact and case-sensitive; an unlisted name falls through to None.
    for (const auto& e : table)
        if (t == QString::fromUtf8(e.name)) return e.layout;
    return SheetLayout::None;
}

bool pageTurnedOnSheet(const QString& t) {
    const SheetLayout l = sheetLayoutFor(t);
    // An unknown type counts as unturned as well, so printTurnAngle returns 0 for it just as for
    // "Petit".
    return l != SheetLayout::None && l != SheetLayout::Petit;
}

int printTurnAngle(const QString& t, int pageSide) {
    if (!pageTurnedOnSheet(t)) return 0;
    return pageSide == 1 ? 90 : 270;
}

PrintedSpan printedSpan(const QString& t, int pageIndex, int pageSide) {
    const BookSizes s = bookTypeSizes(t);
    PrintedSpan r;
    if (pageIndex == 0) {
        r.left = -s.coverWidth / 2;
        // Takes the remainder of the halving, so an odd width loses nothing: 2101 gives -1050 to
        // 1051.
        r.right = s.coverWidth - s.coverWidth / 2;
        return r;
    }
    const int strip = bookTypeSpine(t);
    const bool left = printedSide(pageSide) == 1;
    if (t == kPetitName) {
        // The fold lies on the page edge; the strip next to it stays white as the design
        // screen shows it (the ring holes go there).
        r.left = left ? -s.innerWidth : 0;
        r.right = left ? 0 : s.innerWidth;
        r.stripLeft = left ? -strip : 0;
        r.stripRight = left ? 0 : strip;
    } else if (left) {
        // Left-hand page: the fold lies one strip inside the right edge.
        r.left = -(s.innerWidth - strip);
        r.right = strip;
        r.stripLeft = 0;
        r.stripRight = strip;
    } else {
        r.left = -strip;
        r.right = s.innerWidth - strip;
        r.stripLeft = -strip;
        r.stripRight = 0;
    }
    return r;
}

int printedPageNumber(int pageIndex, int pageSide) {
    if (pageIndex <= 0) return 0;
    // Index 2 gives pages 2 and 3. Index 1 with side 1 gives 0, the same number as the cover.
    return printedSide(pageSide) == 1 ? 2 * pageIndex - 2 : 2 * pageIndex - 1;
}

QString printedPageName(int pageIndex, int pageSide) {
    if (pageIndex <= 0) return QStringLiteral("表紙");
    return QStringLiteral("%1ページ").arg(printedPageNumber(pageIndex, pageSide));
}

LeafSide backOfLeaf(int pageIndex, int pageSide) {
    LeafSide b;
    if (pageIndex <= 0 || pageIndex >= kPageIndexCount) return b;
    // Page 4 (index 3, side 1) is backed by page 3 (index 2, side 2). The index and side are
    // filled in even when valid ends up false, so test valid first.
    if (pageSide == 1) {
        b.pageIndex = pageIndex - 1;
        b.pageSide = 2;
    } else {
        b.pageIndex = pageIndex + 1;
        b.pageSide = 1;
    }
    // Index 0 is the cover and index 17 does not exist: no back picture there.
    b.valid = b.pageIndex >= 1 && b.pageIndex < kPageIndexCount;
    return b;
}

PrintPlan planPrintPage(const QString& t, int pageIndex, int pageSide, int pageWidth,
                        int pageHeight, const PrinterMetrics& m) {
    Q_UNUSED(pageIndex);
    PrintPlan p;
    if (pageWidth <= 0 || pageHeight <= 0 || m.paperSize01.width() <= 0 ||
        m.paperSize01.height() <= 0 || m.paperPx.width() <= 0 || m.paperPx.height() <= 0)
        return p;
    p.scaleX = double(m.paperPx.width()) / m.paperSize01.width();
    p.scaleY = double(m.paperPx.height()) / m.paperSize01.height();
    const int w = Round(pageWidth * p.scaleX), h = Round(pageHeight * p.scaleY);
    // A tiny page can still round down to no pixels, which the check above cannot catch.
    if (w <= 0 || h <= 0) return p;
    p.pageBitmap = QSize(w, h);
    p.angle = printTurnAngle(t, pageSide);
    // A quarter turn swaps the bitmap's sides: 1000 x 1500 pixels become 1500 x 1000.
    p.sheet =
        p.angle ? QSize(Round(pageHeight * p.scaleY), Round(pageWidth * p.scaleX)) : QSize(w, h);
    p.window = QRect(m.offsetPx, m.printablePx);
    p.ok = true;
    return p;
}

RunPlan printRunPlan(RunChoice c, const QString& t) {
    RunPlan r;
    if (c == RunChoice::None) return r;
    // "Petit" is bound on the other edge, so its passes are the other way round.
    const bool rightHandPass = (c == RunChoice::Odd) != (t == kPetitName);
    if (rightHandPass) {
        r.first = 1;
        r.last = 15;
        r.side = 2;
    } else {
        r.first = 2;
        r.last = 16;
        r.side = 1;
    }
    return r;
}

}  // namespace tav
