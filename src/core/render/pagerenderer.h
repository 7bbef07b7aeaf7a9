#pragma once
// PageRenderer: the drawing-target layer of the page editor and the one repaint entry MPaint.
//
// Every drawing routine of the editor draws a page onto one of four targets (DrawTarget):
// the screen back buffer, the navigator thumbnail of the current page index, the print
// preview image PreBm and the print page bitmap. Each target has its own scale (pixels per
// unit of 0.1 mm) and page origin; the routines below convert item units to target pixels
// through ScaleX/ScaleY/ToPxX/ToPxY and place the page through originX/originY,
// LeftExtentPx and HalfHeightPx, so one drawing path serves all targets.
//
// Painting model. MPaint opens ONE QPainter on the target image (TargetCanvas) and hands it
// to every pass: DrawPageBackground, DrawGuides, DrawItems, DrawPageFrame and
// DrawSelectionOverlay (a screen repaint draws its base first in bands, see fillBaseFirst). The
// painter arrives with antialiasing OFF (pixel rules of frames, guides, shapes and selection marks
// are exact) and text antialiasing ON, no clip, identity transform,
// QPainter::CompositionMode_SourceOver. A pass that changes pen, brush, font, transform, clip or
// render hints restores them (QPainter::save/restore) before it returns. Print and preview code
// that draws items without MPaint opens its own painter on printBitmap / PreBm with the same
// settings (BeginTargetPainter does that).
//
// Pixel rules (GDI conventions, kept exactly): a filled rectangle (x1, y1)-(x2, y2) covers
// x1..x2-1 and y1..y2-1 (FillRectGdi); a line from (x1, y1) to (x2, y2) covers the pixels
// from the start up to, but not including, the end point (LineGdi); a rectangle outline
// (x1, y1)-(x2, y2) lies on x1, x2-1, y1 and y2-1 (FrameRectGdi).
//
// Colours are COLORREF 0x00BBGGRR in items and in this layer's constants; colorFromRef
// converts them at the drawing edge.
//
// Implemented in several files, by area:
//   render/pagerenderer.cpp   targets, scales, origins, conversions, MPaint
//   render/frames.cpp         page background, guides and frames of the eight book types
//   render/items.cpp          DrawItems, DrawTextItem (item drawing and text layout)
//   imaging/photodraw.cpp     DrawPhotoItem (photo drawing)
//   render/overlay.cpp        DrawSelectionOverlay (selection marks, drag outlines)

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/form2.h"
#include "imaging/photodraw.h"
#include "tavdef.h"

namespace tav {

// Drawing targets. Values 2 to 4 are never produced; they scale like dtNavigator.
enum DrawTarget : int { dtScreen = 0, dtNavigator = 1, dtPreview = 5, dtPrintBitmap = 6 };

// What a drawing is made on: the kind of target (its scale and origin rule), the image (owned
// by the caller: the canvas's back buffer, a navigator thumbnail, the preview image PreBm, a
// print page bitmap), and the values that only the caller knows. The renderer keeps the
// target of the pass it is drawing and nothing else.
struct RenderTarget {
    int kind = dtScreen;      // a DrawTarget
    QImage* image = nullptr;  // drawn on; nothing is drawn without one (or a device)
    double scaleX = 1.0;      // pixels per unit: navigator (both) and print bitmap
    double scaleY = 1.0;
    QSize paperPx;  // print bitmap: the printer sheet in device pixels
    // Print page on a paint device that is not an image (a PDF page): its size in device
    // pixels stands for the bitmap's. The caller keeps one painter open on it across pages,
    // so BeginTargetPainter does not open one; DrawItems is called on the caller's painter.
    QPaintDevice* device = nullptr;

    // The screen: the back buffer of the paint box, kept at the paint box size by MPaint.
    static RenderTarget screen(QImage& backBuffer) { return {dtScreen, &backBuffer, 1.0, 1.0, {}}; }
    // A navigator thumbnail of the current page index, at navScale pixels per unit.
    static RenderTarget navigator(QImage& thumb, double navScale) {
        return {dtNavigator, &thumb, navScale, navScale, {}};
    }
    // The print preview image; its scale is its size over the page size.
    static RenderTarget preview(QImage& preBm) { return {dtPreview, &preBm, 1.0, 1.0, {}}; }
    // A print page bitmap (any QPainter-paintable format; RGB32 preferred).
    static RenderTarget printBitmap(QImage& bitmap, double scaleX, double scaleY, QSize paper) {
        return {dtPrintBitmap, &bitmap, scaleX, scaleY, paper};
    }
    // A print page drawn on a paint device such as a QPdfWriter page.
    static RenderTarget printDevice(QPaintDevice& dev, double scaleX, double scaleY, QSize paper) {
        return {dtPrintBitmap, nullptr, scaleX, scaleY, paper, &dev};
    }
};

// COLORREF (0x00BBGGRR; the high byte, e.g. the palette-relative flag 0x02, is ignored) to an
// opaque QColor.
inline QColor colorFromRef(std::uint32_t ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
// The same as a QRgb (0xFFRRGGBB), for pixel comparisons on Format_RGB32 images.
inline QRgb rgbFromRef(std::uint32_t ref) {
    return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Colours of the page frames (COLORREF).
constexpr std::uint32_t kColorCream = 0x00F0FBFF;    // thumbnail surroundings, missing halves
constexpr std::uint32_t kColorSkyBlue = 0x00F0CAA6;  // fold line and cover lines
constexpr std::uint32_t kColorGuide = 0x00EDEDED;    // guide grid
constexpr std::uint32_t kColorBlack = 0x00000000;
constexpr std::uint32_t kColorRingGrey = 0x00808080;  // "Petit" rings

// The selection box and the mouse and tool-drag values that the item drawing and the
// selection overlay read live on the model (EditorState::drag, edit/dragstate.h), so the editing
// code and the scale and rotate tools reach them without a renderer. These names refer to them.
using SelBoxUnits = SelBox;
using OverlayState = DragState;

class PageRenderer {
  public:
    // The renderer draws the model's current page; it keeps a reference, so f outlives it.
    explicit PageRenderer(TForm2& f);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    TForm2& f;

    // ---- target of the drawing -------------------------------------------------------------
    // Makes t the target of the drawing calls that follow (MPaint sets it itself).
    void setTarget(const RenderTarget& t) { target_ = t; }
    const RenderTarget& target() const { return target_; }

    int originX = 0, originY = 0;                   // pixels: page origin on the target being drawn
    int targetWidth = 0, targetHeight = 0;          // pixels: thumbnail / preview image size
    int targetPageWidth = 0, targetPageHeight = 0;  // units: page size in force for that target
    bool guidesHidden = false;  // screen guide grid hidden (double-click toggles)

    // Mouse and drag state read by the item drawing and the selection overlay (the model's).
    OverlayState& overlay = f.editor().drag;

    // ---- targets, scales and conversions (pagerenderer.cpp) --------------------------------
    // The image of the current target, or nullptr when it has none (nothing is drawn then).
    // dtNavigator: after setTavType, targetPageWidth/Height := page size, targetWidth/Height :=
    // image size. dtPreview: targetPage* := page size, target* := image size. `target` is the
    // kind of the current target.
    QImage* TargetCanvas(int target);
    // Opens a painter on TargetCanvas(target) with the settings described at the top. The
    // painter is inactive when the image is null.
    void BeginTargetPainter(QPainter& p, int target);
    // The painter settings described at the top, for a painter the caller opened itself.
    static void PrepareTargetPainter(QPainter& p);
    // Pixels per unit: screen amp, navigator the target's scale (also 2..4), preview image
    // size / page size, print bitmap the target's scaleX / scaleY.
    double ScaleX(int target) const;
    double ScaleY(int target) const;
    // Round(ScaleX(t) * units), Round(ScaleY(t) * units); units may carry fractions (e.g.
    // 337.5 units = 33.75 mm).
    int ToPxX(int target, double units) const;
    int ToPxY(int target, double units) const;
    // Page width / height in pixels: screen Round(pageWidth * amp), preview
    // Round(targetPageWidth * image width / pageWidth), others Round(targetPageWidth * scaleX).
    int PageWidthPx(int target) const;
    int PageHeightPx(int target) const;
    // Distance in pixels from the origin to the left (and right) edge of the shown page area:
    // cover w / 2, spread w - ToPxX(spine) ("Petit": w); dtPrintBitmap: the paper width.
    int LeftExtentPx(int target) const;
    // PageHeightPx / 2; dtPrintBitmap: the paper height.
    int HalfHeightPx(int target) const;
    // Screen pixels per unit at f.view().zoomLevel (10 / Z).
    double amp() const;
    // Screen origin: Round(amp * scrollX) + canvasWidth / 2, likewise y. Integer pixels.
    int cPosX() const;
    int cPosY() const;
    // Width in pixels of the facing page's strip on a one-page bitmap W pixels wide:
    // Round(W / (inner page width / spine)). 0 for an unknown book type.
    int OnePageSpinePx(int W) const;
    // Sets originX/originY for target t: screen cPosX/cPosY; navigator the thumbnail centre
    // (targetWidth / 2, targetHeight / 2); preview and print bitmap the one-page origin (cover
    // centre; a left-hand page with the fold one spine strip inside the right edge, any other
    // side one strip inside the left edge; "Petit" exactly on the right / left edge). Called
    // by DrawItems before it draws (frames run after it and use the origin it left).
    void PlaceOrigin(int target);
    // A point in units relative to the page origin to units from the top-left corner of the
    // current page (cover, right-hand page from the fold, left-hand page), and back. The
    // two are exact inverses on integer units.
    QPoint CnvPointToPage(int x, int y) const;
    QPoint CnvPointToOrg(int x, int y) const;

    // ---- repaint entry (pagerenderer.cpp) --------------------------------------------------
    // Draws the whole current page index on target t: background, screen guides, items,
    // frame, screen selection overlay; currentPage is restored afterwards. A screen target's
    // image is first made the paint box size (RGB32) when it is not.
    void MPaint(const RenderTarget& t);

    // Screen repaints fill the page background and the frame's surrounding bands first, in
    // row bands over the back buffer on every core, and draw there the guides and the photos
    // at the bottom of the stack that are copies of finished renderings; the passes then draw
    // the other items clipped to the page area the bands leave free, the frame and the
    // selection marks: the same pixels as the passes one after the other on one painter. A
    // repaint of only base and copies after another such one on the same back buffer and
    // page frame rewrites only the photos' old and new areas (lastScreenChange). Off:
    // background, bands, guides and items are drawn by the passes (tests compare both).
    bool fillBaseFirst = true;

    // ---- page frames and guides (frames.cpp) -----------------------------------------------
    // The page area in white (screen: the area plus 2 pixels right and down; other targets:
    // the whole image).
    void DrawPageBackground(QPainter& p, int target);
    // The book type's light guide grid; screen only, MPaint calls it while !guidesHidden.
    void DrawGuides(QPainter& p);
    // Everything around and over the page: surroundings, missing halves of the first and
    // last spread, border and binding mark (screen), "Petit" strip and rings, fold line and
    // cover lines. Drawn after the items so item parts outside the page area are hidden.
    // Does nothing for dtPrintBitmap or a book type outside the table.
    void DrawPageFrame(QPainter& p, int target);

    // ---- items (render/items.cpp, text layout) ---------------------------------------------
    // Draws all items of f.list().items, slot 1 first; places the origin first for every target but
    // dtScreen (PlaceOrigin); on dtPrintBitmap keeps the facing page's strip white.
    void DrawItems(QPainter& p, int target);
    // Lays out and draws one text item (may write back width, height, lineCount).
    void DrawTextItem(QPainter& p, int target, int index);

    // ---- photos (imaging/photodraw.cpp) ----------------------------------------------------
    // Draws photo item `item` of f.list().items onto target t; left/top is the box's top-left pixel
    // as DrawItems computed it (the routine recomputes the box from the item). May change
    // the item's width, height and color and may show messages through f.feedback().
    void DrawPhotoItem(QPainter& p, int target, int left, int item, int top);
    // Finished photo renderings of the screen-like targets, reused across repaints.
    PhotoDrawCache photoCache;
    // Makes the cached renderings that the photos of the current page need on target t (screen,
    // navigator, preview) and that are not cached yet, all at once on every core, so that
    // the drawing pass only copies them. Needs the origin of t in place.
    void preparePhotoRenderings(int target);
    // Has the next page load make the screen renderings of the page's photos from each
    // thumbnail as the load decodes it, on the load's threads, so the repaint that shows the
    // page finds them made. For a load that the screen shows right after (a page change).
    void renderScreenPhotosDuringNextLoad();

    // The part of the back buffer the last screen repaint changed: all of it, or, when it and
    // the repaint before it drew nothing but the base and copied photos on the same base, the
    // areas the photos left and took.
    const QRegion& lastScreenChange() const { return lastChange_; }

    // On during a screen MPaint: a repaint that rewrites only the photos' old and new areas
    // leaves those pixels out of the back buffer and keeps them pending, for a caller that
    // draws them straight into the picture it shows (drawPendingScreen) instead of copying
    // them there from the back buffer. The back buffer gets them only when it is needed: at
    // the next screen repaint, where that one does not write them anew (a page change after
    // a page change with the photos in the same places writes them anew everywhere), or when
    // the caller asks (settlePendingScreen).
    bool deferScreenFill = false;
    // The part of the back buffer that lacks pending pixels; empty when none are pending.
    QRegion pendingScreenArea() const;
    // Draws the pending pixels within `clip` into `shown`, a picture of the back buffer's size
    // and place (32-bit, opaque), exactly as the repaint would have drawn them into the back
    // buffer; the back buffer still lacks them. False, with nothing drawn, when `shown` has
    // another size or when the page's frame is no longer the one they were drawn on (only a
    // new repaint then draws the page right).
    bool drawPendingScreen(QImage& shown, const QRegion& clip);
    // Writes the pending pixels into `backBuffer`; none are pending afterwards. True when the
    // back buffer is complete: pending pixels of another picture are dropped, but when the
    // page's frame has changed they cannot be drawn, and the back buffer needs a new repaint.
    bool settlePendingScreen(QImage& backBuffer);

    // ---- selection overlay (render/overlay.cpp) --------------------------------------------
    // Selection marks and live drag outlines; called by MPaint for dtScreen only.
    void DrawSelectionOverlay(QPainter& p, int target = dtScreen);

    // ---- pixel helpers (GDI conventions, no antialiasing) ----------------------------------
    // Fills x1..x2-1, y1..y2-1 (corners in any order are normalised first).
    static void FillRectGdi(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c);
    // A one-pixel horizontal or vertical line from (x1, y1) towards (x2, y2), end excluded.
    // With dotted set, 3 pixels on and 3 off from the start point; gaps stay untouched.
    // Slanted lines are drawn with QPainter::drawLine minus the end pixel.
    static void LineGdi(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c,
                        bool dotted = false);
    // One-pixel outline of (x1, y1)-(x2, y2): on x1, x2-1, y1 and y2-1.
    static void FrameRectGdi(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c,
                             bool dotted = false);

  private:
    RenderTarget target_;
    // What a screen-like target draws for a photo item: its thumbnail (nullptr: nothing), the
    // rendering and its top-left pixel, and whether the rendering is small enough to cache.
    struct ScreenPhoto {
        const QImage* thumb = nullptr;
        PhotoRenderParams params;
        QPoint pos;
        bool cacheable = false;
    };
    ScreenPhoto screenPhoto(int target, const TItemStatus& P) const;
    // The same for the given thumbnail with the target's origin at `origin`.
    ScreenPhoto screenPhoto(int target, const TItemStatus& P, const QImage& thumb,
                            QPoint origin) const;
    // What a photo item needs made beforehand on target t: its screen photo when it is a
    // photo within the size cap whose rendering is cached and falls on `device`.
    std::optional<ScreenPhoto> renderingToMake(int target, const TItemStatus& P,
                                               const QImage& thumb, QPoint origin,
                                               QRect device) const;
    // Screen renderings made by a page load (renderScreenPhotosDuringNextLoad), per thumbnail
    // slot, until the next screen repaint takes them.
    struct EarlyRendering {
        qint64 sourceKey = 0;
        PhotoRenderParams params;
        QImage image;
    };
    std::array<std::vector<EarlyRendering>, kCacheSlots + 1> early_;
    bool armedLoad_ = false;  // a load may still call back into this renderer
    // The screen's background and bands filled at once (fillBaseFirst), for a book type with
    // a frame; false (nothing done) otherwise. Leaves the free page area in screenInside_.
    // Also draws the guides and the photos at the bottom of the stack that are copies of
    // finished renderings (bandedGuides_, bandedItems_): the passes skip them.
    bool fillScreenBase();
    bool screenBaseFilled_ = false;  // during a screen repaint: the bands are drawn already
    QRect screenInside_;
    bool bandedGuides_ = false;  // during a screen repaint: the guides are drawn already
    int bandedItems_ = 0;        // during a screen repaint: items 1..n are drawn already
    // A photo's rendering copied into the bands: its top-left pixel, the part of the screen
    // it covers, and whether only its opaque pixels are copied.
    struct BandCopy {
        QImage picture;
        QPoint pos;
        QRect area;
        bool keyed = false;
    };
    // The leading photos for the bands within `inside`; sets bandedItems_.
    std::vector<BandCopy> leadingBandPhotos(const QRect& inside);
    // What the background, guides and frame of a screen repaint depend on.
    struct ScreenBase {
        QPoint origin;
        QSize extent;
        double amp = 0;
        std::uint32_t canvasColor = 0;
        QString bookType;
        bool cover = false, firstSpread = false, lastSpread = false, guides = false;
        bool operator==(const ScreenBase&) const = default;
    };
    // The base of a screen repaint of the model as it is now.
    ScreenBase screenBaseNow() const;
    // What the bands of a screen repaint write, all of it within `changed`: the background and
    // the frame's bands in `base` (where no opaque photo lands; the page area `inside` white,
    // the rest `surround`), the guides clipped to `guides`, and the photos' copies.
    struct ScreenFill {
        QRegion changed, base, guides;
        QRect inside;
        QRgb surround = 0;
        std::vector<BandCopy> copies;
    };
    // The part of `fill` within `clip`.
    static ScreenFill clippedFill(const ScreenFill& fill, const QRegion& clip);
    // Writes `fill` into `img` (RGB32 or a 32-bit picture of opaque pixels), in bands of rows
    // over the cores, then draws the frame over its area with the frame's origin at `origin`.
    // The frame is left out when `withFrame` is false (the passes draw it next).
    void writeScreenFill(const ScreenFill& fill, QImage& img, QPoint origin, bool withFrame);
    // A screen repaint whose pixels were left out of its back buffer (deferScreenFill).
    struct PendingScreen {
        ScreenFill fill;
        ScreenBase base;
        QSize size;
        qint64 imageKey = 0;  // the back buffer's key, which no painter has changed since
    };
    std::optional<PendingScreen> pending_;
    bool deferredFill_ = false;  // during a screen repaint: its pixels are pending
    // The last screen repaint: its base, its photos' areas, whether it drew nothing else
    // (onlyCopies), and the back buffer's key after it.
    struct LastScreen {
        ScreenBase base;
        QRegion photos;
        bool onlyCopies = false;
        qint64 imageKey = 0;
    } lastScreen_;
    QRegion lastChange_;
    // True when the selection marks and drag outlines would draw nothing.
    bool overlayDrawsNothing() const;
    int imageWidth() const {
        return target_.image    ? target_.image->width()
               : target_.device ? target_.device->width()
                                : 0;
    }
    int imageHeight() const {
        return target_.image    ? target_.image->height()
               : target_.device ? target_.device->height()
                                : 0;
    }

    // Frame and guide routines per book type (frames.cpp).
    struct FrameGeom;
    FrameGeom geom(int target) const;
    void drawCommonInner(QPainter& p, int target, const FrameGeom& g);
    void drawPetitInner(QPainter& p, int target, const FrameGeom& g);
    void drawFoldAndCover(QPainter& p, int target, const FrameGeom& g);
    void drawCoverLines(QPainter& p, const QString& type, const FrameGeom& g);
    void drawSpreadGrid(QPainter& p, const FrameGeom& g, bool tenMm, int n);
    void drawCoverGrid(QPainter& p, const QString& type, const FrameGeom& g);
};

}  // namespace tav
