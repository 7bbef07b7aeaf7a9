#pragma once
// Imposition: which part of the current page index is printed on a sheet side, at what
// scale, turned which way and cut where, the pairing of the two sides of a leaf and the page
// order of the continuous odd and even runs. Pure functions of the book type's display name,
// the page size (0.1 mm) and the printer metrics, so they are tested without a printer.

#include <QRect>
#include <QSize>
#include <QString>

#include "print/printerlayer.h"

namespace tav {

// Layout routine of a book type, chosen by display name in the order "Grand", "Petit",
// "Extra", "Extra GRAND", "Basic", "ピクノート S", "ピクノート L", "ピクノート M".
enum class SheetLayout { None, Extra, Grand, Basic, Small, Petit };
SheetLayout sheetLayoutFor(const QString& bookTypeName);

// True for every book type whose page is turned a quarter on the sheet (all but "Petit").
bool pageTurnedOnSheet(const QString& bookTypeName);
// The quarter turn of the printed page: 90 (clockwise) for a left-hand page (side 1), 270
// (counter-clockwise) for any other side, 0 for "Petit" (no turn).
int printTurnAngle(const QString& bookTypeName, int pageSide);

// The side printed for pageSide: 0 (nothing chosen) prints as the right-hand page 2.
inline int printedSide(int pageSide) {
    return pageSide == 1 ? 1 : 2;
}

// The part of page index `pageIndex` that lands on the print page bitmap, in units along the
// spread (x relative to the fold; the cover: relative to its centre), and the white binding
// strip at its binding edge. stripLeft/stripRight are the strip's range on the same axis;
// both 0 on the cover.
struct PrintedSpan {
    int left = 0, right = 0;
    int stripLeft = 0, stripRight = 0;
};
PrintedSpan printedSpan(const QString& bookTypeName, int pageIndex, int pageSide);

// The book page number printed for an index and side: 0 for the cover, 2i - 2 for a
// left-hand page, 2i - 1 for a right-hand page.
int printedPageNumber(int pageIndex, int pageSide);
// "表紙" for the cover, "Nページ" for an inner page: names a page in messages.
QString printedPageName(int pageIndex, int pageSide);

// The other side of the same leaf: index - 1 side 2 for a left-hand page, index + 1 side 1
// otherwise. valid is false for the cover and where that index does not exist.
struct LeafSide {
    bool valid = false;
    int pageIndex = 0;
    int pageSide = 0;
};
LeafSide backOfLeaf(int pageIndex, int pageSide);

// Everything the print of one sheet side needs, in device pixels.
struct PrintPlan {
    bool ok = false;                // false when the metrics or the page size are 0
    double scaleX = 0, scaleY = 0;  // printScaleX, printScaleY: pixels per 0.1 mm
    QSize pageBitmap;               // printBitmap: the page at printer resolution
    int angle = 0;                  // printTurnAngle
    QSize sheet;                    // sheetBitmap: the turned page size
    QRect window;                   // part of the turned page copied to the sheet's (0, 0):
                                    // offsetPx, printablePx in size (may reach past the page)
};
// The plan for printing a page of pageWidth x pageHeight (0.1 mm) of the given type.
PrintPlan planPrintPage(const QString& bookTypeName, int pageIndex, int pageSide, int pageWidth,
                        int pageHeight, const PrinterMetrics& m);

// The continuous two-sided runs of the print button: one job per index, step 1.
enum class RunChoice { None, Odd, Even };
struct RunPlan {
    int first = 0, last = -1;  // page indices, inclusive; empty for RunChoice::None
    int side = 0;              // pageSide for every index
};
RunPlan printRunPlan(RunChoice choice, const QString& bookTypeName);

}  // namespace tav
