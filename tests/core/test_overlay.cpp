// Selection overlay: item outlines, the axis-aligned dotted selection box, the rotate pivot,
// the rubber bands of the select, rectangle and circle tools, and the scale tool's anchor, live
// frame and handle, probed at the pixels their rules fix.
#include <QPainter>
#include <memory>

#include "render/pagerenderer.h"
#include "support/fixtures.h"
#include "support/testrenderer.h"

namespace tav::test {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;

// Screen at 0.1 pixel per unit, origin at (100, 75) of a 200 x 150 back buffer. The item of
// 400 x 200 units at the origin has the box (80, 65)-(120, 85).
class OverlayTest : public ScreenTest {
  protected:
    TItemStatus& addSelected(int kind, int cx, int cy, int w, int h, int angle = 0) {
        TItemStatus it = makeItem(kind, cx, cy, w, h);
        it.angle = angle;
        it.selected = true;
        f->list().items.push_back(it);
        f->list().anySelected = true;
        return f->list().items.back();
    }
    QImage overlay() {
        r->backBuffer.fill(kWhite);
        PrepareToolValues(*f);
        QPainter p;
        r->BeginTargetPainter(p, dtScreen);
        r->originX = r->cPosX();
        r->originY = r->cPosY();
        r->DrawSelectionOverlay(p);
        p.end();
        return r->backBuffer;
    }
    void drag(int px, int py, int cx, int cy) {
        f->editor().drag.buttonDown = true;
        f->editor().drag.pressX = px;
        f->editor().drag.pressY = py;
        f->editor().drag.cursorX = cx;
        f->editor().drag.cursorY = cy;
    }
    // Whether any pixel of the rectangle is blue.
    static bool anyBlue(const QImage& img, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (img.pixel(x, y) == kBlue) return true;
        return false;
    }
};

TEST_F(OverlayTest, NothingSelectedDrawsNothing) {
    TItemStatus it = makeItem(kRectangle, 0, 0, 400, 200);
    f->list().items.push_back(it);
    QImage blank(200, 150, QImage::Format_RGB32);
    blank.fill(kWhite);
    EXPECT_EQ(overlay(), blank);
    f->setToolMode(kToolScale);
    EXPECT_EQ(overlay(), blank);
}

TEST_F(OverlayTest, TurnedOutlineInsideAnAxisAlignedDottedBox) {
    addSelected(kRectangle, 0, 0, 400, 200, 90);
    f->setToolMode(kToolRotate);
    const QImage img = overlay();
    // The outline turned a quarter: 20 wide and 40 high about the centre.
    EXPECT_EQ(img.pixel(90, 75), kBlue);
    EXPECT_EQ(img.pixel(110, 75), kBlue);
    EXPECT_EQ(img.pixel(100, 55), kBlue);
    EXPECT_EQ(img.pixel(100, 95), kBlue);
    EXPECT_EQ(img.pixel(100, 60), kWhite);
    // The dotted box keeps the unturned box: its left side runs down from (80, 65), three
    // pixels on and three off.
    for (int y = 65; y < 77; ++y)
        EXPECT_EQ(img.pixel(80, y), (y - 65) % 6 < 3 ? kBlue : kWhite) << y;
    // The rotate pivot, a 9-pixel dot in the box (96, 71)-(105, 80).
    EXPECT_EQ(img.pixel(100, 75), kBlue);
    EXPECT_EQ(img.pixel(96, 71), kWhite);
    EXPECT_EQ(f->editor().drag.rotatePivotX, 100);
    EXPECT_EQ(f->editor().drag.rotatePivotY, 75);
    EXPECT_TRUE(f->editor().toolbar.selectionToolsEnabled);
}

TEST_F(OverlayTest, SelectDragMovesTheDottedBoxNotTheOutline) {
    addSelected(kRectangle, 0, 0, 400, 200);
    drag(0, 0, -30, -20);  // 30 pixels left, 20 up
    const QImage img = overlay();
    EXPECT_EQ(img.pixel(50, 45), kBlue);  // dotted box's first corner moved with the drag
    EXPECT_EQ(img.pixel(50, 46), kBlue);
    EXPECT_EQ(img.pixel(50, 48), kWhite);
    EXPECT_EQ(img.pixel(120, 75), kBlue);  // the item's own outline stays where the item is
}

TEST_F(OverlayTest, RubberBandsOfSelectRectangleAndCircleTools) {
    // Select tool on empty canvas: dotted rectangle from the press to the current point.
    f->editor().drag.rubberBand = true;
    drag(-50, -30, -20, -10);  // (50, 45) to (80, 65)
    QImage img = overlay();
    for (int x = 50; x < 60; ++x)
        EXPECT_EQ(img.pixel(x, 45), (x - 50) % 6 < 3 ? kBlue : kWhite) << x;
    EXPECT_EQ(img.pixel(80, 65), kBlue);
    EXPECT_EQ(img.pixel(65, 55), kWhite);

    // Rectangle tool: a solid 2-pixel outline through the four corners.
    f->editor().drag.rubberBand = false;
    f->setToolMode(kToolRectangle);
    img = overlay();
    for (int x = 50; x <= 80; ++x) EXPECT_EQ(img.pixel(x, 45), kBlue) << x;
    EXPECT_EQ(img.pixel(50, 55), kBlue);
    EXPECT_EQ(img.pixel(80, 55), kBlue);
    EXPECT_EQ(img.pixel(65, 55), kWhite);

    // Circle tool: an ellipse in the box extended by one pixel right and down.
    f->setToolMode(kToolCircle);
    img = overlay();
    EXPECT_TRUE(anyBlue(img, QRect(48, 54, 5, 3)));  // left end
    EXPECT_TRUE(anyBlue(img, QRect(78, 54, 5, 3)));  // right end
    EXPECT_TRUE(anyBlue(img, QRect(64, 43, 3, 5)));  // top
    EXPECT_EQ(img.pixel(65, 55), kWhite);
    EXPECT_EQ(img.pixel(50, 45), kWhite);  // the box's corner is outside the ellipse

    // No button down: no rubber band.
    f->editor().drag.buttonDown = false;
    img = overlay();
    EXPECT_FALSE(anyBlue(img, img.rect()));
}

TEST_F(OverlayTest, ScaleToolAnchorAndHandleAtTheBoxCorners) {
    addSelected(kRectangle, 0, 0, 400, 200);
    f->setToolMode(kToolScale);
    f->editor().drag.rearmScaleAnchor = true;
    const QImage img = overlay();
    EXPECT_FALSE(f->editor().drag.rearmScaleAnchor);
    EXPECT_EQ(f->editor().drag.scaleAnchorX, 80);
    EXPECT_EQ(f->editor().drag.scaleAnchorY, 65);
    // Anchor dot in (77, 62)-(86, 71).
    EXPECT_EQ(img.pixel(81, 66), kBlue);
    EXPECT_EQ(img.pixel(77, 62), kWhite);
    // Handle square (107, 72)-(122, 87) at the corner (120, 85), white arrows on it.
    EXPECT_EQ(img.pixel(107, 72), kBlue);
    EXPECT_EQ(img.pixel(121, 86), kBlue);
    EXPECT_EQ(img.pixel(122, 87), kWhite);
    EXPECT_EQ(img.pixel(115, 82), kWhite);  // on the down-right arrow's base (q - 2, r)
    EXPECT_EQ(img.pixel(110, 75), kWhite);  // on the up-left arrow's base (q - 7, r - 7)
    EXPECT_EQ(img.pixel(119, 73), kBlue);   // beside the arrows
}

TEST_F(OverlayTest, ScaleDragShrinksTheFrameToThePointer) {
    addSelected(kRectangle, 0, 0, 400, 200);
    f->setToolMode(kToolScale);
    f->editor().drag.rearmScaleAnchor = true;
    drag(20, 10, -10, 50);  // proportional: x decides, (-100 + 200) / 400 = 0.25
    const QImage img = overlay();
    EXPECT_DOUBLE_EQ(f->editor().drag.scaleFactorX, 0.25);
    EXPECT_DOUBLE_EQ(f->editor().drag.scaleFactorY, 0.25);
    // Live frame (80, 65)-(90, 70): the handle square follows its corner.
    EXPECT_EQ(img.pixel(77, 57), kBlue);
    EXPECT_EQ(img.pixel(91, 71), kBlue);
    EXPECT_EQ(img.pixel(92, 72), kWhite);
    EXPECT_EQ(img.pixel(120, 75), kBlue);  // the item outline stays at its size
    // Free scaling while a Ctrl key press is not released.
    f->editor().drag.ctrlReleased = false;
    overlay();
    EXPECT_DOUBLE_EQ(f->editor().drag.scaleFactorX, 0.25);
    EXPECT_DOUBLE_EQ(f->editor().drag.scaleFactorY, 3.0);  // (500 + 100) / 200
}

TEST_F(OverlayTest, LiveValuesAreResetAtEveryPass) {
    addSelected(kRectangle, 0, 0, 400, 200);
    f->setToolMode(kToolScale);
    f->editor().drag.scaleFactorX = 3;
    f->editor().drag.rotateDelta = 40;
    overlay();
    EXPECT_EQ(f->editor().drag.scaleFactorX, 1.0);
    EXPECT_EQ(f->editor().drag.rotateDelta, 0.0);
    EXPECT_EQ(f->editor().drag.selBox.left, -200);
    EXPECT_EQ(f->editor().drag.selBox.bottom, 100);
}

}  // namespace
}  // namespace tav::test
