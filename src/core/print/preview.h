#pragma once
// The sheet preview of the print screen: a drawing of the printer with the sheet lying in it,
// the printable area, the feed arrow, the page placed on the sheet with its binding strip and
// the unprintable margins masked white, the binding hole marks of the book type and, for
// inner pages, a smaller picture of the back of the same leaf ("うら面"). The view shows the
// sheet turned by half a turn: the sheet's top-left corner, where the page is printed, is at
// the bottom right.
//
// Two steps, so the page pictures come from the renderer in whatever shape it has:
// layoutPreview computes every position (frame pixels) and the sizes at which the front and
// back pages must be drawn (PreBm, in the page's own orientation, items and page frame on the
// preview target); drawPreview turns and masks those pictures and paints the whole scene.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "print/imposition.h"
#include "print/printerlayer.h"

namespace tav {

struct PreviewInput {
    QString bookTypeName;
    int pageIndex = 0;
    int pageSide = 0;
    int pageWidth = 0, pageHeight = 0;  // current page, 0.1 mm
    PrinterMetrics metrics;
};

// Turn of a page picture as seen in the preview.
enum class PreviewTurn { Clockwise, CounterClockwise, Half };

struct PreviewLayout {
    // The fixed printer drawing (frame pixels).
    static constexpr QRect printerLeft{40, 215, 17, 95};
    static constexpr QRect printerRight{372, 215, 17, 95};

    QRect sceneRect;  // frame area the scene image covers (may start left of or above 0)
    QRect waku;       // sheet outline (paperBase has the same bounds)
    QRect tome;       // binding clip left of the sheet
    bool tomeVisible = false;
    QRect hokoImg, hokoImg2;  // feed arrow and its caption box
    QRect paperArea;          // page outline on the sheet (printImage has the same bounds)
    QRect pintingArea;        // printable area outline
    int mL = 0, mT = 0, mR = 0, mB = 0;  // unprintable margins of the sheet in frame pixels
    bool turned = false;                 // the page lies turned a quarter on the sheet
    QSize preBm;                         // front page picture, page orientation
    PreviewTurn frontTurn = PreviewTurn::Clockwise;
    bool inner = false;    // an inner page: binding strip, masks and hole marks
    int bindingStrip = 0;  // width of the white binding strip on printImage (pixels)
    int side = 0;          // pageSide of the front
    // Back of the leaf (inner pages whose leaf has another side).
    bool hasBack = false;
    LeafSide back;
    QRect image4;     // back picture
    QSize backPreBm;  // back page picture, page orientation
    PreviewTurn backTurn = PreviewTurn::Clockwise;
    int backBindingStrip = 0;
};

PreviewLayout layoutPreview(const PreviewInput& in);

// The whole scene, sceneRect.size(), frame pixel (x, y) at (x - sceneRect.x, y - sceneRect.y).
// front: the current page drawn at layout.preBm; back: the back page at layout.backPreBm
// (ignored without a back). A picture of another size is scaled to the expected one.
QImage drawPreview(const PreviewLayout& layout, const PreviewInput& in, const QImage& front,
                   const QImage& back);

// A page picture turned as the preview shows it.
QImage turnForPreview(const QImage& page, PreviewTurn turn);

}  // namespace tav
