// The sheet preview: positions computed from the printer metrics, and the scene drawn with
// the page pictures turned, masked and marked, checked at known pixels.
#include <gtest/gtest.h>

#include <QPainter>

#include "print/memoryprinterlayer.h"
#include "print/preview.h"
#include "render/pagerenderer.h"

namespace tav {
namespace {

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0);
const QRgb kWhite = qRgb(255, 255, 255), kYellow = qRgb(255, 255, 0);
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kSky = rgbFromRef(kColorSkyBlue);

PrinterMetrics a4At300(QMargins margins = {}) {
    MemoryPrinterLayer printer;
    MemoryPrinter p = MemoryPrinterLayer::standardPrinter("P", 300, true);
    p.marginsPx = margins;
    printer.setPrinters({p});
    PrinterMetrics m;
    readPrinterMetrics(printer, m);
    return m;
}

// A page picture in one colour with 10 x 10 markers: blue at its top-right corner, yellow at
// its top-left corner.
QImage pagePicture(const QSize& size, QRgb color) {
    if (size.isEmpty()) return {};
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    p.fillRect(QRect(size.width() - 10, 0, 10, 10), kBlue);
    p.fillRect(QRect(0, 0, 10, 10), kYellow);
    return img;
}

struct Scene {
    PreviewInput in;
    PreviewLayout L;
    QImage img;
    Scene(const QString& type, int index, int side, int w, int h, const PrinterMetrics& m) {
        in = {type, index, side, w, h, m};
        L = layoutPreview(in);
        img = drawPreview(L, in, pagePicture(L.preBm, kRed), pagePicture(L.backPreBm, kGreen));
    }
    // Pixel at frame coordinates.
    QRgb at(int x, int y) const { return img.pixel(x - L.sceneRect.x(), y - L.sceneRect.y()); }
    // Pixel of the page picture on the sheet (printImage coordinates).
    QRgb page(int x, int y) const { return at(L.paperArea.x() + x, L.paperArea.y() + y); }
    QRgb backAt(int x, int y) const { return at(L.image4.x() + x, L.image4.y() + y); }
    bool anyInPage(QRect r, QRgb c) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (page(x, y) == c) return true;
        return false;
    }
};

TEST(PrintPreview, BasicInnerPageOnA4) {
    const Scene s(QStringLiteral("Basic"), 5, 2, 1480, 1480, a4At300());
    const PreviewLayout& L = s.L;
    EXPECT_EQ(L.waku, QRect(160, 9, 212, 300));
    EXPECT_EQ(L.paperArea, QRect(223, 160, 149, 149));  // the sheet's bottom-right corner
    EXPECT_EQ(L.pintingArea, L.waku);
    EXPECT_EQ(L.preBm, QSize(149, 149));
    EXPECT_TRUE(L.tomeVisible);
    EXPECT_EQ(L.tome, QRect(143, 215, 17, 95));
    EXPECT_EQ(L.frontTurn, PreviewTurn::Clockwise);
    EXPECT_EQ(L.bindingStrip, 13);
    ASSERT_TRUE(L.hasBack);
    EXPECT_EQ(L.back.pageIndex, 6);
    EXPECT_EQ(L.back.pageSide, 1);
    EXPECT_EQ(L.image4, QRect(384, 107, 88, 88));
    EXPECT_EQ(L.backTurn, PreviewTurn::CounterClockwise);

    // Turned clockwise: the page's top-right marker lies at the bottom right of the sheet.
    EXPECT_EQ(s.page(144, 144), kBlue);
    EXPECT_EQ(s.page(70, 70), kRed);
    EXPECT_EQ(s.page(70, 5), kWhite);  // binding strip along the top
    EXPECT_EQ(s.page(70, 13), kRed);
    // Two hole marks inside the strip: outlines within their boxes, hollow inside.
    EXPECT_TRUE(s.anyInPage(QRect(31, 5, 6, 6), kSky));
    EXPECT_TRUE(s.anyInPage(QRect(149 - 37, 5, 6, 6), kSky));
    EXPECT_FALSE(s.anyInPage(QRect(40, 1, 60, 12), kSky));  // row 0 is the outline
    // Outlines: sheet silver, page sky blue; the sheet white around the page.
    EXPECT_EQ(s.at(160, 100), kSilver);
    EXPECT_EQ(s.at(170, 100), kWhite);
    EXPECT_EQ(s.at(223, 200), kSky);
    // Feed arrow: arrow colour in the triangle, background beside it.
    EXPECT_EQ(s.at(L.hokoImg.x() + 60, L.hokoImg.y() + 3), rgbFromRef(12615808));
    EXPECT_EQ(s.at(L.hokoImg.x() + 1, L.hokoImg.y() + 15), rgbFromRef(14743548));
    // The back picture: its own strip, silver outline.
    EXPECT_EQ(s.backAt(44, 60), kGreen);
    EXPECT_EQ(s.backAt(44, 3), kWhite);
    EXPECT_EQ(s.backAt(0, 44), kSilver);
}

TEST(PrintPreview, TurnsPerSideAndType) {
    const PrinterMetrics m = a4At300();
    const struct {
        const char* type;
        int index, side;
        PreviewTurn turn;
        QRgb marker;    // the page corner outside the binding strip: yellow left, blue right
        QPoint corner;  // where it lands on printImage: 0 near the start, -1 near the end
    } cases[] = {
        {"Basic", 5, 2, PreviewTurn::Clockwise, kBlue, {-1, -1}},
        {"Basic", 5, 1, PreviewTurn::CounterClockwise, kYellow, {0, -1}},
        {"Basic", 16, 0, PreviewTurn::CounterClockwise, kYellow, {0, -1}},
        {"Basic", 3, 0, PreviewTurn::Clockwise, kBlue, {-1, -1}},
        {"Petit", 5, 2, PreviewTurn::Half, kBlue, {0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.index << "/" << c.side);
        const QString t = QString::fromUtf8(c.type);
        const bool petit = !pageTurnedOnSheet(t);
        const Scene s(t, c.index, c.side, petit ? 1280 : 1480, petit ? 1340 : 1480, m);
        EXPECT_EQ(s.L.frontTurn, c.turn);
        const int W = s.L.paperArea.width(), H = s.L.paperArea.height();
        const int x = c.corner.x() < 0 ? W - 5 : 5, y = c.corner.y() < 0 ? H - 5 : 5;
        EXPECT_EQ(s.page(x, y), c.marker);
        EXPECT_EQ(turnForPreview(QImage(4, 2, QImage::Format_RGB32), c.turn).size(),
                  c.turn == PreviewTurn::Half ? QSize(4, 2) : QSize(2, 4));
    }
}

TEST(PrintPreview, CoverAndPetitSideZeroHaveNoStripMarksOrBack) {
    const PrinterMetrics m = a4At300();
    const Scene cover(QStringLiteral("Basic"), 0, 0, 2570, 1820, m);
    EXPECT_FALSE(cover.L.hasBack);
    EXPECT_EQ(cover.L.paperArea, QRect(188, 50, 184, 259));
    EXPECT_EQ(cover.page(90, 3), kRed);
    EXPECT_FALSE(cover.anyInPage(QRect(1, 1, 182, 20), kSky));

    const Scene petit(QStringLiteral("Petit"), 5, 0, 1280, 1340, m);
    EXPECT_EQ(petit.L.paperArea.size(), QSize(129, 135));
    EXPECT_EQ(petit.L.frontTurn, PreviewTurn::Half);
    const QRect inside(1, 1, 127, 133);
    EXPECT_FALSE(petit.anyInPage(inside, kWhite));
    EXPECT_FALSE(petit.anyInPage(inside, kSky));

    // With a side the strip is on the binding edge and the ring marks run along it.
    const Scene left(QStringLiteral("Petit"), 5, 1, 1280, 1340, m);
    EXPECT_EQ(left.L.bindingStrip, 10);
    EXPECT_EQ(left.page(4, 60), kWhite);
    EXPECT_EQ(left.page(12, 60), kRed);
    EXPECT_TRUE(left.anyInPage(QRect(0, 0, 10, 135), kSky));
}

TEST(PrintPreview, MarginsAndAPageAsBigAsTheSheet) {
    const Scene s(QStringLiteral("Basic"), 5, 2, 1480, 1480, a4At300(QMargins(60, 90, 30, 45)));
    const PreviewLayout& L = s.L;
    EXPECT_EQ((std::array{L.mL, L.mT, L.mR, L.mB}), (std::array{5, 8, 3, 4}));
    EXPECT_EQ(L.pintingArea, QRect(163, 13, 204, 288));
    // The view is turned: the top margin masks the bottom, the left margin the right edge.
    EXPECT_EQ(s.page(70, 148 - 7), kWhite);
    EXPECT_EQ(s.page(70, 148 - 9), kRed);
    EXPECT_EQ(s.page(148 - 4, 70), kWhite);
    EXPECT_EQ(s.page(148 - 6, 70), kRed);

    // A user paper of the turned page's size: the page fills the sheet and the one-pixel far
    // masks appear; the binding clip would overlap the left guide and is hidden.
    MemoryPrinterLayer printer;
    printer.setPrinters({MemoryPrinterLayer::standardPrinter("P", 300, true)});
    printer.SetpaperExtent(1480, 1480);
    printer.ApplySettings();
    PrinterMetrics m;
    readPrinterMetrics(printer, m);
    const Scene full(QStringLiteral("Basic"), 5, 2, 1480, 1480, m);
    EXPECT_EQ(full.L.paperArea, full.L.waku);
    EXPECT_FALSE(full.L.tomeVisible);
    EXPECT_EQ(full.page(100, 1), kWhite);  // strip rows are white anyway; the column:
    EXPECT_EQ(full.page(0, 100), kSky);    // outline on column 0, mask under it
    EXPECT_EQ(full.page(1, 100), kRed);
}

TEST(PrintPreview, ZeroMetricsStayBounded) {
    PrinterMetrics zero;
    for (const PrinterMetrics& m : {zero, PrinterMetrics{{2480, 0}, {}, {}, {2100, 0}}}) {
        PreviewInput in{QStringLiteral("Basic"), 5, 2, 0, 1480, m};
        const PreviewLayout L = layoutPreview(in);
        EXPECT_LE(L.sceneRect.width(), 5000);
        EXPECT_LE(L.sceneRect.height(), 5000);
        const QImage img = drawPreview(L, in, QImage(), QImage());
        EXPECT_EQ(img.size(), L.sceneRect.size());
    }
}

}  // namespace
}  // namespace tav
