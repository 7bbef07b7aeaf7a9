#pragma once
// Geometry of the page navigator (the thumbnail column of the design and print screens) and of
// the photo strip, per book type, in the column's pixels. The widgets place their pieces at
// exactly these rectangles; everything here is computed without a window so it can be tested.
//
// The column is 76 pixels wide and everything is centred on x = 37. Page index r (0..16) has a
// frame and a thumbnail; label n (0..30) shows page number n under the frame of its page index.
// "Petit" has no cover row: its cover is the right half of page index 1, so the whole column
// moves up by the cover height and the labels are numbered one lower.

#include <QRect>
#include <QString>
#include <array>
#include <functional>

#include "tavdef.h"

namespace tav {

constexpr int kNavigatorColumnCentre = 37;
constexpr int kNavigatorClientWidth = 76;  // the scroll box's client width, whatever the window
constexpr int kNavigatorLabelCount = 31;   // labels 0..30
constexpr int kPhotoStripColumnWidth = 89;
constexpr int kPhotoStripRowHeight = 98;

struct NavigatorPiece {
    QRect rect;  // in the scroll box's content coordinates
    bool shown = false;
};

struct NavigatorLabel {
    QString text;  // with the spaces the label shows
    QRect rect;
    bool shown = false;
};

struct NavigatorLayout {
    double navScale = 1.0;  // thumbnail pixels per unit
    int pageCount = kPageIndexCount;
    int coverWidth = 0, coverHeight = 0;  // units: page size in force after the layout (cover)
    int scrollRange = 0;                  // height of the scroll box's content
    std::array<NavigatorPiece, kPageIndexCount> frames;       // frame r around thumbnail r
    std::array<NavigatorPiece, kPageIndexCount> thumbnails;   // thumbnail of page index r
    std::array<NavigatorLabel, kNavigatorLabelCount> labels;  // label n shows page number n
    int firstPage = 0;  // page index made current by a rebuild ("Petit": 1)
    // The label highlighted after a rebuild (1 for "Petit", 0 otherwise).
    int firstLabel = 0;
};

// Measures a label's text in the navigator's label font (12-pixel grey text); the widget passes
// its font metrics, tests a fixed-width stand-in.
using LabelSizer = std::function<QSize(const QString&)>;

// Lays the navigator out for a display name of the book type table. A name outside the table
// yields an empty layout (nothing shown).
NavigatorLayout layoutNavigator(const QString& bookTypeName, const LabelSizer& labelSize);

// Widget object names of the pieces in their creation order: frames Shape0, Shape2, Shape4,
// Shape5, Shape1, Shape3, Shape6 .. Shape16; thumbnails Image1 .. Image17; labels Label10 ..
// Label40.
QString navigatorFrameName(int pageIndex);
QString navigatorThumbnailName(int pageIndex);
QString navigatorLabelName(int labelNo);

// The page index under whose frame label n sits: 0 for the cover label, n div 2 + 1 otherwise
// (labels 2k - 2 and 2k - 1 share the row of page index k).
int navigatorLabelPageIndex(int labelNo);

// The name a screen reader says for the thumbnail of page index r, from the shown labels of its
// row: "表紙" for the cover, "1ページ" for a single page, "8-9ページ" for a spread. Empty when no
// shown label belongs to the page index.
QString navigatorPageCaption(const NavigatorLayout& layout, int pageIndex);

// The label of the active page: on spreads above page index 1, 2a - 2 for the left-hand page
// and 2a - 1 for the right-hand page (side 2); otherwise a itself.
int whatPageNo(int pageIndex, int pageSide, bool isSpreadBook = true);

// The half chosen by a press at x (thumbnail pixels) on the thumbnail of page index `page`,
// `width` pixels wide: 0 on the cover and on books without spreads; page index 1 is always
// the right-hand page (2), the last index always the left-hand one (1); other spreads by the
// half pressed.
int sideFromNavigatorClick(int page, int x, int width, int pageCount = kPageIndexCount,
                           bool isSpreadBook = true);

// Whether a navigator click must load a page: a new page index always; on the print screen a
// change of side as well (the preview shows one half). Otherwise only the highlight moves.
bool navigatorClickLoadsPage(int currentPage, int oldSide, int newPage, int newSide,
                             bool onPrintScreen);

// A rectangle by its corners, right and bottom exclusive (the drawing layer's convention).
struct CellRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const CellRect&) const = default;
};

// The picture rectangle inside a photo cell (x0, y0)-(x1, y1) for a photo of w x h pixels, as
// the photo strip and the photo list grid draw it: landscape pictures (h < w) fill the width
// less 5 pixels each side, others the height less 5 above and 15 below (room for the caption).
// All zero when w or h is 0.
CellRect photoCellPictureRect(const CellRect& cell, int w, int h);

// The row of the photo strip under a drag at y (strip pixels, y > 0) with `topRow` scrolled to
// the top; -1 when it lies beyond the last photo or y <= 0.
int photoStripRowAt(int y, int topRow, int photoCount);

// The thumbnail file of photo i in the photo store folder, as the photo strip and the photo
// list grid read it: "t<i>_.bmp" when it exists (it wins over the other), else "t<i>.bmp" when it
// exists, else an empty string.
QString photoThumbnailPath(const QString& photoStoreFolder, int i);

}  // namespace tav
