// The print screen's logic: preview built from the page pictures, the step column's handlers,
// the print button and a printer-list change, on the in-memory printer.
#include <gtest/gtest.h>

#include <QPainter>

#include "feedback/userfeedback.h"
#include "print/memoryprinterlayer.h"
#include "print/printscreenmodel.h"

namespace tav {
namespace {

// Answers the model with solid colours, red for the front picture and green for the back, so a
// single pixel tells which picture was drawn where. The counters and lists record the calls, which
// lets a test see whether the model asked for fresh pictures, a reload or other pages.
class FakeSource : public PrintPageSource {
  public:
    PrintPageRequest currentPage() override {
        // Read from the members at each call, so a page change made by loadPageForPrint shows up
        // in the next request. Sizes are in tenths of a millimetre: 1480 is the 148 mm square
        // page.
        return {type,     index, side, type == "Petit" ? 1280 : 1480, type == "Petit" ? 1340 : 1480,
                QString()};
    }
    QImage previewPicture(const QSize& size) override {
        ++fronts;
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        return img;
    }
    QImage backPicture(const LeafSide& back, const QSize& size) override {
        backs.push_back({back.pageIndex, back.pageSide});
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::green);
        return img;
    }
    // The painter is a temporary that ends with its statement, so painting is finished before the
    // model gets the bitmap back.
    bool paintPrintPage(QImage& bitmap, double, double) override {
        QPainter(&bitmap).fillRect(QRect(0, 0, 4, 4), Qt::red);
        return true;
    }
    void highlightPage(int, bool) override {}
    // Moves the source to the requested page as well as logging it, so the pages of a run follow
    // one another as they would on a real source.
    bool loadPageForPrint(int i, int s) override {
        loads.push_back({i, s});
        index = i;
        side = s;
        return true;
    }
    void reloadCurrentPage() override { ++reloads; }

    QString type = QStringLiteral("Basic");
    int index = 5, side = 2;
    int fronts = 0, reloads = 0;
    std::vector<std::pair<int, int>> backs, loads;
};

// The two printers differ in the last argument: Photo accepts a user paper size and Office does
// not. The tests rely on it, since the same 148 mm page gets an exact sheet on the first and a
// standard sheet on the second.
MemoryPrinterLayer twoPrinters() {
    MemoryPrinterLayer layer;
    layer.setPrinters({MemoryPrinterLayer::standardPrinter("Photo", 300, true),
                       MemoryPrinterLayer::standardPrinter("Office", 300, false)});
    layer.keepImages = false;
    return layer;
}

// The order of the members matters: printer, source and fb are handed to the constructor of
// screen, so they must be declared before it.
class PrintScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        screen.changed = [this] { ++changes; };
    }
    MemoryPrinterLayer printer = twoPrinters();
    FakeSource source;
    RecordingFeedback fb;
    PrintScreenModel screen{printer, source, fb};
    int changes = 0;
};

TEST_F(PrintScreenTest, PrintStartChoosesThePaperAndBuildsThePreview) {
    // The paper label is still empty here, so this start chooses the paper itself.
    ASSERT_EQ(screen.PrintStart(), PrinterStatus::Ok);
    EXPECT_EQ(screen.state.printerLabel, QStringLiteral(" Photo"));
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" 148 x 148 mm"));  // user size
    EXPECT_EQ(screen.state.metrics.paperSize01, QSize(1480, 1480));
    ASSERT_FALSE(screen.preview.isNull());
    EXPECT_EQ(screen.preview.size(), screen.previewLayout.sceneRect.size());
    // The page shown is leaf 5, side 2, and the back of that sheet is leaf 6, side 1. One entry
    // also proves that the back picture was fetched once.
    EXPECT_EQ(source.backs, (std::vector<std::pair<int, int>>{{6, 1}}));
    // The layout uses scene coordinates, while the preview image starts at the top-left corner of
    // sceneRect. Without the shift the pixel would be read from the wrong place.
    const QRect area =
        screen.previewLayout.paperArea.translated(-screen.previewLayout.sceneRect.topLeft());
    EXPECT_EQ(screen.preview.pixel(area.center()), qRgb(255, 0, 0));
    EXPECT_GT(changes, 0);
    // The label is set: a second start keeps the paper.
    const int applied = printer.appliedCount;
    screen.PrintStart();
    EXPECT_EQ(printer.appliedCount, applied);
}

TEST_F(PrintScreenTest, SwitchingPrintersTurnsAutomaticPaperOnAndFitsThePage) {
    screen.PrintStart();
    // Switched off first, so that the printer change below has something to turn on again.
    screen.CB1Click(false);
    EXPECT_FALSE(screen.state.autoPaper);
    screen.printerComboChange(1);
    EXPECT_TRUE(screen.state.autoPaper);
    EXPECT_EQ(screen.state.printerLabel, QStringLiteral(" Office"));
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" A5"));  // smallest fitting, no user size

    // Unchecked: the paper the user picks stays; checked again: chosen anew.
    screen.CB1Click(false);
    screen.papreComboChange(0);
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" A4"));
    screen.PrintStart();
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" A4"));
    // Checking the box chooses the paper at once; no new PrintStart is needed.
    screen.CB1Click(true);
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" A5"));

    // Refills raise combo changes, which must not select anything.
    screen.state.fillingPrinterLists = true;
    screen.printerComboChange(0);
    screen.papreComboChange(0);
    screen.state.fillingPrinterLists = false;
    EXPECT_EQ(printer.GetIndex(), 1);
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" A5"));
}

TEST_F(PrintScreenTest, SetupDialogAndPrinterListChanges) {
    screen.PrintStart();
    screen.CB1Click(false);
    screen.papreComboChange(0);  // A4 chosen by hand
    screen.setupDialogClosed(false);
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" A4"));
    screen.CB1Click(true);
    // Changed on the printer itself, behind the model's back, as the setup dialog would do it. The
    // paper is A4 now, so the 148 x 148 mm label below can come only from a new choice.
    printer.SetPaperSizeIndex(0);
    printer.ApplySettings();
    screen.setupDialogClosed(true);  // OK: chosen anew
    EXPECT_EQ(screen.state.paperLabel, QStringLiteral(" 148 x 148 mm"));

    // A printer added while the screen is open shows up at once, the preview rebuilt.
    const int fronts = source.fronts;
    auto list = printer.printers;
    list.push_back(MemoryPrinterLayer::standardPrinter("New", 50, false));
    // No method of the screen is called here: the model has to hear of the new list from the
    // printer layer.
    printer.setPrinters(list);
    EXPECT_EQ(source.reloads, 1);
    EXPECT_EQ(screen.state.printerNames, (QStringList{"Photo", "Office", "New"}));
    EXPECT_GT(source.fronts, fronts);

    // Leaving empties the paper label too, which is the mark PrintStart goes by when it decides
    // whether to keep the paper.
    screen.leave();
    EXPECT_TRUE(screen.preview.isNull());
    EXPECT_TRUE(screen.state.paperLabel.isEmpty());
}

TEST_F(PrintScreenTest, PrintButtonPrintsThePageOrTheRun) {
    screen.PrintStart();
    EXPECT_EQ(screen.printLabelClick(false, RunChoice::None).printed, 1);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].title, QStringLiteral("タヴリオ"));

    // A run without odd or even chosen must stop at the message: nothing is printed and the job
    // count stays at 1.
    EXPECT_EQ(screen.printLabelClick(true, RunChoice::None).printed, 0);
    EXPECT_EQ(fb.messages(), QStringList{kChooseOddEvenText});
    EXPECT_EQ(printer.jobs.size(), 1u);

    const RunOutcome even = screen.printLabelClick(true, RunChoice::Even);
    // One side per leaf from leaf 2 to leaf 16 gives 16 - 2 + 1 = 15 pages. Each is a job of its
    // own, so the count rises from 1 to 16.
    EXPECT_EQ(even.printed, 15);
    EXPECT_EQ(source.loads.front(), std::make_pair(2, 1));
    EXPECT_EQ(source.loads.back(), std::make_pair(16, 1));
    EXPECT_EQ(printer.jobs.size(), 16u);
    // The busy display and the hourglass must be released when the run ends; a depth above 0 would
    // mean an unbalanced pair.
    EXPECT_FALSE(fb.busyVisible);
    EXPECT_EQ(fb.hourglassDepth, 0);
}

TEST_F(PrintScreenTest, NoPrinterLeavesNoPreview) {
    // Emptied before the first PrintStart, so no preview from an earlier start could be left over.
    printer.setPrinters({});
    EXPECT_EQ(screen.PrintStart(), PrinterStatus::NoPrinter);
    EXPECT_TRUE(screen.preview.isNull());
    EXPECT_FALSE(screen.state.printerEnabled);
}

}  // namespace
}  // namespace tav
