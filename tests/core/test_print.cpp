// Printing: imposition per book type, the print pass onto an in-memory printer, the odd and
// even runs and the automatic paper choice.
#include <gtest/gtest.h>

#include <QPainter>

#include "book/booktype.h"
#include "feedback/userfeedback.h"
#include "print/imposition.h"
#include "print/memoryprinterlayer.h"
#include "print/papersetup.h"
#include "print/printjob.h"

namespace tav {
namespace {

// RunOrder binds const QString references to these two names, so they are namespace constants that
// outlive its table.
const QString kBasic = QStringLiteral("Basic");
const QString kPetit = QStringLiteral("Petit");

// One book type and its expected geometry. Lengths are in tenths of a millimetre, so 1480 is 148
// mm. inner is the full printed width of an inner page with the spine strip included, not added to
// it.
struct TypeCase {
    const char* name;
    SheetLayout layout;
    bool turned;
    int spine;
    int inner;
};

// Checks the layout, the turn and the printed span together. The x axis has its zero at the page
// edge by the fold: left pages extend to negative values, right pages to positive ones. For
// "Basic" the left page spans -1350 to 130 and the right page -130 to 1350, both 1480 wide. For
// "Petit" the spans are -1280 to 0 and 0 to 1280, with the 100 wide strip taken from inside the
// page.
TEST(PrintImposition, LayoutTurnAndPrintedSpanPerBookType) {
    const TypeCase cases[] = {
        {"Basic", SheetLayout::Basic, true, 130, 1480},
        {"Grand", SheetLayout::Grand, true, 130, 2020},
        {"Extra", SheetLayout::Extra, true, 80, 1320},
        {"Extra GRAND", SheetLayout::Extra, true, 80, 1680},
        {"Petit", SheetLayout::Petit, false, 100, 1280},
        {"ピクノート S", SheetLayout::Small, true, 80, 1050},
        {"ピクノート M", SheetLayout::Basic, true, 130, 1480},
        {"ピクノート L", SheetLayout::Grand, true, 130, 2020},
    };
    for (const TypeCase& c : cases) {
        const QString t = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheetLayoutFor(t), c.layout);
        EXPECT_EQ(pageTurnedOnSheet(t), c.turned);
        // The two sides turn in opposite directions, so the fold edge of a left page and that of a
        // right page end on opposite edges of the sheet.
        EXPECT_EQ(printTurnAngle(t, 1), c.turned ? 90 : 0);
        EXPECT_EQ(printTurnAngle(t, 2), c.turned ? 270 : 0);
        EXPECT_EQ(printTurnAngle(t, 0), c.turned ? 270 : 0);  // side 0 prints as side 2

        const PrintedSpan l = printedSpan(t, 5, 1), r = printedSpan(t, 5, 2);
        EXPECT_EQ(l.right - l.left, c.inner);
        EXPECT_EQ(r.right - r.left, c.inner);
        if (c.turned) {
            // The strip lies beyond the fold, on the facing page's side.
            EXPECT_EQ(l.left, -(c.inner - c.spine));
            EXPECT_EQ(l.stripLeft, 0);
            EXPECT_EQ(l.stripRight, c.spine);
            EXPECT_EQ(r.left, -c.spine);
            EXPECT_EQ(r.stripLeft, -c.spine);
            EXPECT_EQ(r.stripRight, 0);
        } else {
            // "Petit": the fold on the page edge, the strip inside the page next to it.
            EXPECT_EQ(l.right, 0);
            EXPECT_EQ(l.stripLeft, -c.spine);
            EXPECT_EQ(l.stripRight, 0);
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.stripRight, c.spine);
        }
        // A cover has no strip, which shows as a strip of zero width; its span is the cover width
        // of the book type instead of the inner width.
        const PrintedSpan cover = printedSpan(t, 0, 2);
        EXPECT_EQ(cover.stripLeft, cover.stripRight);
        EXPECT_EQ(cover.right - cover.left, bookTypeSizes(t).coverWidth);
    }
    // Type names are matched with their case, so "basic" is unknown. An unknown type has no layout
    // and is printed unturned.
    EXPECT_EQ(sheetLayoutFor(QStringLiteral("basic")), SheetLayout::None);
    EXPECT_EQ(printTurnAngle(QStringLiteral("nothing"), 1), 0);
}

// Page numbers follow from index and side: 2 * index - 2 on side 1 and 2 * index - 1 on side 2, so
// 5/1 is page 8 and 5/2 is page 9. A leaf joins the right side of one index to the left side of
// the next, which makes 5/2 and 6/1 front and back. Side 0 of an inner index counts as side 2.
TEST(PrintImposition, LeafSidesAndPageNames) {
    const struct {
        int index, side;
        bool valid;
        int backIndex, backSide;
        int number;
    } cases[] = {
        {1, 2, true, 2, 1, 1},  {1, 0, true, 2, 1, 1},    {5, 1, true, 4, 2, 8},
        {5, 2, true, 6, 1, 9},  {16, 1, true, 15, 2, 30}, {16, 2, false, 0, 0, 31},
        {1, 1, false, 0, 0, 0}, {0, 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.side);
        const LeafSide b = backOfLeaf(c.index, c.side);
        EXPECT_EQ(b.valid, c.valid);
        // For an invalid leaf the index and side in the row are fillers and are not compared. 16/2
        // still has the number 31 although no index 17 exists to carry its back.
        if (c.valid) {
            EXPECT_EQ(b.pageIndex, c.backIndex);
            EXPECT_EQ(b.pageSide, c.backSide);
        }
        EXPECT_EQ(printedPageNumber(c.index, c.side), c.number);
    }
    EXPECT_EQ(printedPageName(0, 0), QStringLiteral("表紙"));
    EXPECT_EQ(printedPageName(15, 1), QStringLiteral("28ページ"));
}

// A run is a range of indices with one fixed side. For "Basic" the odd run takes side 2 of 1 to
// 15, giving pages 1, 3 up to 29, and the even run side 1 of 2 to 16, giving 2, 4 up to 30.
// "Petit" swaps the two runs.
TEST(PrintImposition, RunOrder) {
    const struct {
        RunChoice choice;
        const QString& type;
        int first, last, side;
    } cases[] = {
        {RunChoice::Odd, kBasic, 1, 15, 2},
        {RunChoice::Even, kBasic, 2, 16, 1},
        {RunChoice::Odd, kPetit, 2, 16, 1},
        {RunChoice::Even, kPetit, 1, 15, 2},
    };
    for (const auto& c : cases) {
        const RunPlan r = printRunPlan(c.choice, c.type);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
        EXPECT_EQ(r.side, c.side);
    }
    const RunPlan none = printRunPlan(RunChoice::None, kBasic);
    // No choice gives an empty range, last before first, so a loop from first to last does
    // nothing.
    EXPECT_LT(none.last, none.first);
}

PrinterMetrics metricsOf(MemoryPrinterLayer& printer) {
    PrinterMetrics m;
    readPrinterMetrics(printer, m);
    return m;
}

// The scale is paper pixels per tenth of a millimetre, taken separately for each axis. A4 at 300
// dpi is 2480 x 3508 pixels for 2100 x 2970 units.
TEST(PrintImposition, PlanScalesTurnsAndCuts) {
    MemoryPrinterLayer printer;
    printer.setPrinters({MemoryPrinterLayer::standardPrinter("P", 300, false)});
    PrinterMetrics a4 = metricsOf(printer);
    ASSERT_EQ(a4.paperPx, QSize(2480, 3508));

    // ピクノート S inner page 1050 x 1480 on A4 upright at 300 dpi.
    const PrintPlan s = planPrintPage(QStringLiteral("ピクノート S"), 3, 1, 1050, 1480, a4);
    ASSERT_TRUE(s.ok);
    EXPECT_DOUBLE_EQ(s.scaleX, 2480.0 / 2100);
    EXPECT_DOUBLE_EQ(s.scaleY, 3508.0 / 2970);
    // 1050 * 2480 / 2100 = 1240 and 1480 * 3508 / 2970 = 1748.09, which becomes 1748.
    EXPECT_EQ(s.pageBitmap, QSize(1240, 1748));
    EXPECT_EQ(s.angle, 90);
    EXPECT_EQ(s.sheet, QSize(1748, 1240));  // turned: page height across the sheet
    EXPECT_EQ(s.window, QRect(0, 0, 2480, 3508));

    // With no turn the sheet keeps the width and height of the page bitmap; a quarter turn swaps
    // them, as above.
    const PrintPlan p = planPrintPage(kPetit, 3, 2, 1280, 1340, a4);
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.sheet, p.pageBitmap);

    // Sizes of 0 never divide: no plan.
    for (PrinterMetrics bad : {PrinterMetrics{}, a4}) {
        // bad is a copy, so a4 keeps its width and the last check below fails on the page width of
        // 0 alone.
        bad.paperSize01.setWidth(0);
        EXPECT_FALSE(planPrintPage(kBasic, 3, 1, 1480, 1480, bad).ok);
    }
    EXPECT_FALSE(planPrintPage(kBasic, 3, 1, 0, 1480, a4).ok);
}

// A 3 x 2 picture whose pixels all differ.
QImage numbered(int w, int h) {
    // qRgb keeps the low 8 bits of each channel, so larger pictures wrap: x = 26 gives red 261,
    // stored as 5. Red repeats after 128 columns and green after 64 rows, so pixels still differ
    // at the 37 x 21 used below. A picture beyond 128 x 64 would need another formula.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(10 * x + 1, 20 * y + 2, x * h + y));
    return img;
}

// Compares each turned pixel with its source for both quarter turns. The source has unequal sides,
// so a swapped width and height or a turn the wrong way cannot pass.
TEST(RotatePrintBitmap, QuarterTurnsMovePixelsExactly) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        // The two formats have 4 and 3 bytes a pixel, while the result is BGR888 for both. Rows of
        // a QImage are padded to 4 bytes: 37 pixels of 3 bytes are 111 bytes in a row of 112, so
        // code that ignores the row stride would shift the pixels here.
        const QImage src = numbered(37, 21).convertToFormat(format);
        const int Ws = src.width(), Hs = src.height();
        for (int angle : {90, 270}) {
            // A new recorder for each turn, because the counts and the event positions below start
            // from an empty log.
            RecordingFeedback fb;
            const QImage d = RotatePrintBitmap(src, angle, fb);
            ASSERT_EQ(d.size(), QSize(Hs, Ws));
            EXPECT_EQ(d.format(), QImage::Format_BGR888);
            for (int Y = 0; Y < d.height(); ++Y)
                for (int X = 0; X < d.width(); ++X) {
                    // Maps a result pixel back to its source. With the 37 x 21 source, source
                    // pixel (0, 0) is found at result (20, 0) for 90, the top right, and at (0,
                    // 36) for 270, the bottom left.
                    const QPoint s = angle == 90 ? QPoint(Y, Hs - 1 - X) : QPoint(Ws - 1 - Y, X);
                    ASSERT_EQ(d.pixel(X, Y), src.pixel(s)) << angle << " " << X << "," << Y;
                }
            EXPECT_EQ(fb.count("progressStart"), 1);
            // Events are read by position, so a feedback call added at the start of the turn would
            // break this. For a result 37 rows high the value is 36, the last row index, while 37
            // steps are counted, one for each row.
            EXPECT_EQ(fb.events[1].value, d.height() - 1);
            EXPECT_EQ(fb.count("progressStep"), d.height());
            EXPECT_EQ(fb.count("progressHide"), 1);
            EXPECT_EQ(fb.events[0].text, QStringLiteral("印刷処理中..  "));
        }
    }
}

TEST(RotatePrintBitmap, CutWindowBeyondThePageStaysWhite) {
    const QImage src = numbered(5, 4);
    RecordingFeedback fb;
    // Turned 270: 4 x 5. Window from (2, 1), 6 x 6, onto a 4 x 5 sheet.
    const QImage d = turnAndCut(src, 270, QRect(2, 1, 6, 6), QSize(4, 5), fb);
    ASSERT_EQ(d.size(), QSize(4, 5));
    const QImage full = RotatePrintBitmap(src, 270, fb);
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 4; ++X) {
            // Two limits hold at once: the sheet is 4 x 5 and the turned picture ends at column 4
            // and row 5. With the window starting at (2, 1) sheet columns 0 to 1 and rows 0 to 3
            // get pixels, and the rest must be white, not black or leftover memory.
            const bool inside = X + 2 < 4 && Y + 1 < 5;
            EXPECT_EQ(d.pixel(X, Y), inside ? full.pixel(X + 2, Y + 1) : qRgb(255, 255, 255))
                << X << "," << Y;
        }
    // A null source gives a null picture, which callers can test, instead of a white sheet.
    EXPECT_TRUE(turnAndCut(QImage(), 90, QRect(0, 0, 1, 1), QSize(1, 1), fb).isNull());
}

// Paints a red block on the page's top-left quarter, as the renderer would draw items.
bool paintMarker(QImage& page, double, double) {
    // The block is a quarter of the width and a quarter of the height. The rest of the page is
    // left as handed in, so the tests that expect white there also check that the job passes a
    // white page. The painter ends when it goes out of scope, before the caller reads the image.
    QPainter p(&page);
    p.fillRect(QRect(0, 0, page.width() / 4, page.height() / 4), Qt::red);
    return true;
}

// A printer at 50 dpi that accepts user sizes, set to a square 148 mm sheet. The low resolution
// keeps the bitmaps small. The metrics are read once in SetUp, so a test that changes the
// printer's paper or margins has to read its own.
class PrintJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto p = MemoryPrinterLayer::standardPrinter("Printer", 50, true);
        printer.setPrinters({p});
        printer.SetpaperExtent(1480, 1480);
        // The size is applied before the metrics are read, so that they describe the 148 mm sheet:
        // 1480 / 254 * 50 = 291 pixels.
        printer.ApplySettings();
        metrics = metricsOf(printer);
    }
    PrintPageRequest basicPage(int index, int side) const {
        return {kBasic, index, side, 1480, 1480, QStringLiteral("タヴリオ")};
    }
    // The busy box and the hourglass are tracked separately. Each hourglass start needs its end on
    // every path, failures included, or the depth stays above 0.
    void expectBusyRestored() const {
        EXPECT_FALSE(fb.busyVisible);
        EXPECT_EQ(fb.hourglassDepth, 0);
    }
    MemoryPrinterLayer printer;
    PrinterMetrics metrics;
    RecordingFeedback fb;
};

TEST_F(PrintJobTest, PageTurnedOntoTheSheetCorner) {
    // Side 2 turns counter-clockwise: the page's top-left corner goes to the bottom left.
    ASSERT_EQ(PrintCurrentPage(basicPage(1, 2), metrics, paintMarker, printer, fb),
              PrintResult::Printed);
    ASSERT_EQ(printer.jobs.size(), 1u);
    // job and sheet refer into the printer's job list, so they are used before the second print
    // below changes that list.
    const MemoryJob& job = printer.jobs[0];
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.title, QStringLiteral("タヴリオ"));
    ASSERT_EQ(job.images.size(), 1u);
    EXPECT_EQ(job.positions[0], QPoint(0, 0));
    const QImage& sheet = job.images[0];
    ASSERT_EQ(sheet.size(), QSize(291, 291));  // 148 mm at 50 dpi
    // The red block is 291 / 4 = 72 pixels a side. Turned 270 it covers columns 0 to 71 and rows
    // 219 to 290, so (2, 288) is red and the two other corners read here are white.
    EXPECT_EQ(sheet.pixel(2, 288), qRgb(255, 0, 0));
    EXPECT_EQ(sheet.pixel(288, 2), qRgb(255, 255, 255));
    EXPECT_EQ(sheet.pixel(2, 2), qRgb(255, 255, 255));
    // Side 1 turns clockwise: top-left goes to the top right.
    ASSERT_EQ(PrintCurrentPage(basicPage(2, 1), metrics, paintMarker, printer, fb),
              PrintResult::Printed);
    // Turned 90 the block covers columns 219 to 290 and rows 0 to 71.
    EXPECT_EQ(printer.jobs[1].images[0].pixel(288, 2), qRgb(255, 0, 0));
    expectBusyRestored();
    const QStringList texts = [&] {
        QStringList t;
        for (const auto& e : fb.events)
            if (e.kind == "busyText") t << e.text;
        return t;
    }();
    // The log covers both prints, so just the first five texts are compared. Dots replace blanks
    // one for one, which keeps the texts equally long.
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"印刷処理中    ", "印刷処理中.   ", "印刷処理中..  ",
                                            "印刷処理中... ", "印刷処理中...."}));
}

TEST_F(PrintJobTest, PetitIsNotTurnedAndBigPagesAreCutNotShrunk) {
    MemoryPrinter withMargins = MemoryPrinterLayer::standardPrinter("M", 50, false);
    // Left and top margins become the offset at which the window starts in the page; the right and
    // bottom ones just reduce the printable area.
    withMargins.marginsPx = QMargins(10, 20, 5, 5);
    withMargins.paperIndex = 3;  // L判 89 x 127 mm: smaller than a "Petit" page
    printer.setPrinters({withMargins});
    const PrinterMetrics m = metricsOf(printer);
    ASSERT_EQ(m.offsetPx, QPoint(10, 20));
    const PrintPageRequest rq{kPetit, 4, 1, 1280, 1340, QString()};
    ASSERT_EQ(PrintCurrentPage(rq, m, paintMarker, printer, fb), PrintResult::Printed);
    const QImage& sheet = printer.jobs[0].images[0];
    // The plan is computed again from the same request and metrics, so the expected positions
    // below follow its rounding instead of repeating it by hand.
    const PrintPlan plan = planPrintPage(kPetit, 4, 1, 1280, 1340, m);
    EXPECT_EQ(sheet.size(), plan.pageBitmap);
    // Page pixel (x, y) lands at sheet (x - 10, y - 20): the page corner on the sheet corner.
    const int markW = plan.pageBitmap.width() / 4, markH = plan.pageBitmap.height() / 4;
    // The last red page column is markW - 1 and moves left by the offset of 10. With markW at 63,
    // page column 62 lands on sheet column 52, and column 53 is the first white one. Rows work the
    // same way with the offset of 20.
    EXPECT_EQ(sheet.pixel(markW - 11, markH - 21), qRgb(255, 0, 0));
    EXPECT_EQ(sheet.pixel(markW - 10, 0), qRgb(255, 255, 255));
    EXPECT_EQ(sheet.pixel(0, markH - 20), qRgb(255, 255, 255));
    // Past the printable area's right and bottom edges nothing is copied.
    const QSize printable = m.printablePx;
    // Guards the next read: a column outside the sheet would not be a valid pixel position.
    ASSERT_LT(printable.width(), sheet.width());
    EXPECT_EQ(sheet.pixel(printable.width(), 0), qRgb(255, 255, 255));
}

// Each row fails one stage of PrintCurrentPage. The number of jobs shows how far it came:
// rendering and planning fail before a job exists, a failed begin leaves none, and a failed draw
// leaves one job that must be aborted.
TEST_F(PrintJobTest, FailuresShowTheMessageAndRestoreTheBusyBox) {
    const QString failed = kPrintFailedText;
    const struct {
        const char* what;
        // Zero-based number of the call that fails; -1 lets all succeed.
        int failBegin, failDraw;
        bool paintOk;
        bool zeroMetrics;
        PrintResult result;
        QString message;
        size_t jobs;
    } cases[] = {
        {"begin", 0, -1, true, false, PrintResult::PrinterFailed, failed, 0},
        {"draw", -1, 0, true, false, PrintResult::Failed, failed, 1},
        {"render", -1, -1, false, false, PrintResult::Failed, failed + "\n9ページ", 0},
        {"metrics", -1, -1, true, true, PrintResult::Failed, failed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new layer for each row, so that call numbers and jobs start from zero. The page is
        // planned from the metrics passed in, which is why the "metrics" row fails although this
        // layer is in order.
        MemoryPrinterLayer layer;
        layer.setPrinters({MemoryPrinterLayer::standardPrinter("P", 50, true)});
        layer.failBeginAt = c.failBegin;
        layer.failDrawAt = c.failDraw;
        // The recorder belongs to the fixture and collects across rows, while the message check
        // expects exactly one entry.
        fb.clear();
        const PrintPagePainter paint = [&](QImage& img, double sx, double sy) {
            return c.paintOk && paintMarker(img, sx, sy);
        };
        const PrinterMetrics m = c.zeroMetrics ? PrinterMetrics{} : metrics;
        EXPECT_EQ(PrintCurrentPage(basicPage(5, 2), m, paint, layer, fb), c.result);
        // Just the render failure names the page: index 5, side 2 is page 2 * 5 - 1 = 9.
        EXPECT_EQ(fb.messages(), QStringList{c.message});
        ASSERT_EQ(layer.jobs.size(), c.jobs);
        for (const MemoryJob& job : layer.jobs) EXPECT_TRUE(job.aborted);
        expectBusyRestored();
    }
    // No printer at all: the job cannot begin and the message says so.
    fb.clear();
    printer.setPrinters({});
    EXPECT_EQ(PrintCurrentPage(basicPage(5, 2), metrics, paintMarker, printer, fb),
              PrintResult::PrinterFailed);
    // The result is the same as for a failed begin; the message is what tells the two apart.
    EXPECT_EQ(fb.messages(), QStringList{kNoPrinterText});
}

// The window side of a run, printing through PrintCurrentPage.
class RunHost : public PrintRunHost {
  public:
    // The printer and the feedback are held by reference and must outlive the host; the metrics
    // are copied.
    RunHost(MemoryPrinterLayer& p, const PrinterMetrics& m, UserFeedback& f)
        : printer(p), metrics(m), fb(f) {}
    // Logs the indices switched on, in order, and keeps the one lit now. A run that forgets to
    // switch its last page off leaves lit different from -1.
    void highlightPage(int index, bool on) override {
        if (on) highlighted.push_back(index);
        lit = on ? index : -1;
    }
    bool loadPageForPrint(int index, int side) override {
        // Returns before current and side change, so after an unreadable page the previous one is
        // still current.
        if (index == unreadable) return false;
        current = index;
        this->side = side;
        return true;
    }
    PrintResult preparePrint() override {
        // Logged before printing, so a page whose print fails is listed too.
        sides.push_back(side);
        // Prints what loadPageForPrint stored, so that has to succeed first. The type comes from
        // the host, not from the run, and a test has to set both alike.
        return PrintCurrentPage({type, current, side, 1480, 1480, QString()}, metrics, paintMarker,
                                printer, fb);
    }
    MemoryPrinterLayer& printer;
    PrinterMetrics metrics;
    UserFeedback& fb;
    QString type = kBasic;
    int current = 0, side = 0, lit = -1, unreadable = -1;
    std::vector<int> highlighted, sides;
};

// The third argument, 7, does not move the start: the run covers its whole range from 1 to 15.
TEST_F(PrintJobTest, OddRunPrintsFifteenRightHandPages) {
    RunHost host(printer, metrics, fb);
    const RunOutcome out = runContinuousPrint(RunChoice::Odd, kBasic, 7, host, fb);
    EXPECT_EQ(out.printed, 15);
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(printer.jobs.size(), 15u);
    EXPECT_EQ(host.highlighted,
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(host.sides, std::vector<int>(15, 2));
    EXPECT_EQ(host.current, 15);  // the last index of the run stays current
    EXPECT_EQ(host.lit, -1);
    // One second of pause for each page, the last one included.
    EXPECT_EQ(fb.totalPauseMs(), 15 * 1000);
    EXPECT_TRUE(fb.messages().isEmpty());
}

// Three kinds of failure with different effects: a failed draw and an unreadable page cost one
// page of the 15, while a job that cannot begin ends the run. The recorder is shared by the
// blocks, so it is cleared between them.
TEST_F(PrintJobTest, RunFailuresGoOnOrEndTheRun) {
    {
        // A failing job in the middle: message, the run goes on.
        RunHost host(printer, metrics, fb);
        host.type = kPetit;
        // The fourth draw fails, and just that one, so 14 of 15 pages are printed.
        printer.failDrawAt = 3;
        const RunOutcome out = runContinuousPrint(RunChoice::Even, kPetit, 0, host, fb);
        EXPECT_EQ(out.printed, 14);
        EXPECT_EQ(out.failed, 1);
        EXPECT_EQ(fb.messages(), QStringList{kPrintFailedText});
    }
    {
        // An unreadable page is named and skipped.
        fb.clear();
        printer.jobs.clear();
        // The same printer serves the next block, so the failing draw is switched off again.
        printer.failDrawAt = -1;
        RunHost host(printer, metrics, fb);
        host.unreadable = 4;
        const RunOutcome out = runContinuousPrint(RunChoice::Even, kBasic, 0, host, fb);
        EXPECT_EQ(out.printed, 14);
        // The even run of "Basic" uses side 1, so index 4 is page 2 * 4 - 2 = 6.
        EXPECT_EQ(fb.messages(), QStringList{kPrintFailedText + "\n6ページ"});
    }
    {
        // The printer disappears: the run ends with the message.
        fb.clear();
        MemoryPrinterLayer gone;
        gone.setPrinters({MemoryPrinterLayer::standardPrinter("P", 50, true)});
        // The third begin fails: indices 1 and 2 are printed, and index 3, already loaded, stays
        // current.
        gone.failBeginAt = 2;
        RunHost host(gone, metrics, fb);
        const RunOutcome out = runContinuousPrint(RunChoice::Odd, kBasic, 0, host, fb);
        EXPECT_TRUE(out.ended);
        EXPECT_EQ(out.printed, 2);
        EXPECT_EQ(host.current, 3);
        EXPECT_EQ(fb.messages(), QStringList{kPrintFailedText});
    }
    {
        fb.clear();
        RunHost host(printer, metrics, fb);
        const RunOutcome out = runContinuousPrint(RunChoice::None, kBasic, 3, host, fb);
        EXPECT_EQ(out.printed, 0);
        EXPECT_TRUE(host.highlighted.empty());
        EXPECT_EQ(fb.messages(), QStringList{kChooseOddEvenText});
        EXPECT_EQ(fb.count("warning"), 1);
    }
}

// A 300 dpi printer whose paper list is replaced as a whole, so the indices a test expects are
// positions in the list it passes. The list may be empty.
MemoryPrinter printerWith(std::vector<MemoryPaper> papers, bool userSizes) {
    MemoryPrinter p = MemoryPrinterLayer::standardPrinter("P", 300, userSizes);
    p.papers = std::move(papers);
    return p;
}

// Each row gives the page as laid out, before any turn. The target is the turned size: "ピクノート S"
// at 1050 x 1480 needs 1480 x 1050, and the 2570 x 1820 cover becomes 1820 x 2570, which is B5. A
// listed paper one unit off in each direction counts as a match, and the user size, where allowed,
// comes before the list.
TEST(AutoSelectPaper, ChoosesUserSizeThenNearPaperThenSmallestFit) {
    const MemoryPaper a4{"A4", 2100, 2970}, a5{"A5", 1480, 2100}, l{"L", 890, 1270},
        a4l{"A4 横", 2970, 2100}, sq{"正方形", 1481, 1479}, b5{"B5", 1820, 2570},
        a5b{"A5 again", 1480, 2100};
    const struct {
        const char* what;
        const char* type;
        int w, h;
        std::vector<MemoryPaper> papers;
        bool userSizes;
        int chosen;      // AutoSelectPaper's result
        QSize extent01;  // paper extent afterwards
    } cases[] = {
        {"user size first", "Basic", 1480, 1480, {a4, a5}, true, -1, {1480, 1480}},
        {"turned page as target", "ピクノート S", 1050, 1480, {a4}, true, -1, {1480, 1050}},
        {"Petit not turned", "Petit", 1280, 1340, {a4}, true, -1, {1280, 1340}},
        {"listed within 0.2 mm", "Basic", 1480, 1480, {a4, sq, a5}, false, 1, {1481, 1479}},
        {"smallest fitting", "Basic", 1480, 1480, {a4, l, a5, b5}, false, 2, {1480, 2100}},
        {"equal size: later wins", "Basic", 1480, 1480, {a5, a4, a5b}, false, 2, {1480, 2100}},
        {"cover on B5", "Basic", 2570, 1820, {a4, b5}, false, 1, {1820, 2570}},
        {"nothing fits: first", "Grand", 2020, 2020, {l, a4l}, false, 0, {890, 1270}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPrinterLayer printer;
        MemoryPrinter p = printerWith(c.papers, c.userSizes);
        // Starts on the last paper, so the fallback row shows that the first entry is picked and
        // not the one already set.
        p.paperIndex = int(c.papers.size()) - 1;
        printer.setPrinters({p});
        EXPECT_EQ(AutoSelectPaper(printer, QString::fromUtf8(c.type), c.w, c.h), c.chosen);
        // The choice must already be applied on return, because FillPrinterInfo does not read
        // metrics while changes are pending.
        EXPECT_FALSE(printer.hasPendingSettings());
        EXPECT_EQ(printer.paperExtent(), c.extent01);
    }
}

TEST(AutoSelectPaper, ScaleResetAndPrintersThatCannotChoose) {
    {
        MemoryPrinterLayer printer;
        MemoryPrinter p = printerWith({{"A4", 2100, 2970}}, false);
        p.scale = 50;
        printer.setPrinters({p});
        EXPECT_EQ(AutoSelectPaper(printer, kBasic, 1480, 1480), 0);
        // Choosing a paper also puts the printer's scale back to 100, since a leftover 50 would
        // print the page at half size.
        EXPECT_EQ(printer.currentPrinter()->scale, 100);
    }
    {
        MemoryPrinterLayer printer;
        MemoryPrinter p = printerWith({}, false);
        printer.setPrinters({p});
        // -1 is returned for an empty list as well as for a chosen user size, so it is not a
        // failure code by itself.
        EXPECT_EQ(AutoSelectPaper(printer, kBasic, 1480, 1480), -1);  // empty list
    }
    {
        MemoryPrinterLayer printer;
        MemoryPrinter p = printerWith({{"A4", 2100, 2970}, {"A5", 1480, 2100}}, true);
        // This printer offers user sizes and a paper that would fit, but refusing paper changes
        // outweighs both, and no settings are applied.
        p.canSetPaper = false;
        printer.setPrinters({p});
        EXPECT_EQ(AutoSelectPaper(printer, kBasic, 1480, 1480), -1);
        EXPECT_EQ(printer.appliedCount, 0);
    }
    MemoryPrinterLayer none;
    EXPECT_EQ(AutoSelectPaper(none, kBasic, 1480, 1480), -1);
}

// One state, recorder and preview counter run through all steps, so their order matters: each step
// starts from what the one before left behind.
TEST(PrinterSetup, FillPrinterInfoAndPrintStart) {
    MemoryPrinterLayer printer;
    PrintScreenState s;
    RecordingFeedback fb;
    int previews = 0;
    const auto preview = [&] { ++previews; };

    // No printer: lists disabled, labels empty, no preview, the status names the problem.
    EXPECT_EQ(PrintStart(printer, s, fb, kBasic, 1480, 1480, preview), PrinterStatus::NoPrinter);
    EXPECT_EQ(printerStatusText(PrinterStatus::NoPrinter), kNoPrinterText);
    EXPECT_FALSE(s.printerEnabled);
    EXPECT_FALSE(s.paperEnabled);
    EXPECT_TRUE(s.printerLabel.isEmpty());
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);

    printer.listBroken = true;
    // A list that cannot be read is reported as a printer error, even though there is also no
    // printer here.
    EXPECT_EQ(PrintStart(printer, s, fb, kBasic, 1480, 1480, preview), PrinterStatus::PrinterError);
    EXPECT_EQ(printerStatusText(PrinterStatus::PrinterError), kPrinterErrorText);
    printer.listBroken = false;

    // A printer: the paper is chosen, lists and labels filled, metrics read, preview built.
    printer.setPrinters({MemoryPrinterLayer::standardPrinter("First", 300, false),
                         MemoryPrinterLayer::standardPrinter("Second", 300, false)});
    EXPECT_EQ(PrintStart(printer, s, fb, kBasic, 1480, 1480, preview), PrinterStatus::Ok);
    // Exactly one preview in total, so the two failed starts built none.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(s.printerNames, (QStringList{"First", "Second"}));
    EXPECT_EQ(s.printerLabel, QStringLiteral(" First"));
    EXPECT_EQ(s.printerHint, QStringLiteral("First"));
    // Without user sizes the 1480 x 1480 page goes to A5, 1480 x 2100. At 300 dpi that is 1748 x
    // 2480 pixels, the metrics checked below.
    EXPECT_EQ(s.paperIndex, 1);
    EXPECT_EQ(s.paperLabel, QStringLiteral(" A5"));
    EXPECT_EQ(s.metrics.paperSize01, QSize(1480, 2100));
    EXPECT_EQ(s.metrics.paperPx, QSize(1748, 2480));
    EXPECT_FALSE(s.fillingPrinterLists);

    // Unapplied changes: the metrics are not read.
    printer.SetPaperSizeIndex(0);
    FillPrinterInfo(printer, s, fb);
    EXPECT_EQ(s.metrics.paperSize01, QSize(1480, 2100));
    // A refill in progress does nothing.
    s.fillingPrinterLists = true;
    // Emptied first, because a fill that did run would write the printer's name back.
    s.printerLabel.clear();
    FillPrinterInfo(printer, s, fb);
    EXPECT_TRUE(s.printerLabel.isEmpty());
    s.fillingPrinterLists = false;

    // The label is cleared while the paper is chosen automatically. With autoPaper off, the second
    // call must leave the user's paper label alone.
    ClearAutoPaper(s);
    EXPECT_TRUE(s.paperLabel.isEmpty());
    s.autoPaper = false;
    s.paperLabel = QStringLiteral(" A4");
    ClearAutoPaper(s);
    EXPECT_EQ(s.paperLabel, QStringLiteral(" A4"));
}

}  // namespace
}  // namespace tav
