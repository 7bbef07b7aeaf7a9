// Printing a book from the model: pages drawn by the renderer, loaded from the page store for
// a run, the back of the leaf drawn from the other page with the editor's state unchanged.
#include <gtest/gtest.h>

#include "print/memoryprinterlayer.h"
#include "print/modelprintsource.h"
#include "support/fixtures.h"

namespace tav {
namespace {

constexpr std::uint32_t kRedRef = 0x000000FF, kGreenRef = 0x0000FF00;

class PrintModelTest : public test::ModelTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(f->workFolder()));
        f->book().bookTypeName = QStringLiteral("Basic");
        // Page index 5 all red, index 6 all green: one rectangle over the whole spread each.
        fillPage(5, kRedRef);
        fillPage(6, kGreenRef);
        ASSERT_TRUE(f->switchToPage(5, kSideRight, TForm2::kDiscardPage));
        printer.setPrinters({MemoryPrinterLayer::standardPrinter("P", 50, true)});
        r = std::make_unique<PageRenderer>(*f);
        source = std::make_unique<ModelPrintSource>(*f, *r);
        screen = std::make_unique<PrintScreenModel>(printer, *source, fb);
    }
    void fillPage(int index, std::uint32_t color) {
        f->book().currentPage = index;
        f->book().setTavType();
        TItemStatus box = test::makeItem(kRectangle, 0, 0, 2 * 1480, 1480);
        box.color = color;
        f->list().items = test::itemList({box});
        ASSERT_TRUE(f->PbfSave(kPageFolder));
    }
    MemoryPrinterLayer printer;
    std::unique_ptr<PageRenderer> r;
    std::unique_ptr<ModelPrintSource> source;
    std::unique_ptr<PrintScreenModel> screen;
};

TEST_F(PrintModelTest, PreviewShowsBothSidesAndLeavesThePageAsItWas) {
    ASSERT_EQ(screen->PrintStart(), PrinterStatus::Ok);
    const PreviewLayout& L = screen->previewLayout;
    ASSERT_TRUE(L.hasBack);
    const QPoint o = L.sceneRect.topLeft();
    EXPECT_EQ(screen->preview.pixel(L.paperArea.center() - o), qRgb(255, 0, 0));
    EXPECT_EQ(screen->preview.pixel(L.image4.center() - o), qRgb(0, 255, 0));
    EXPECT_EQ(f->book().currentPage, 5);
    EXPECT_EQ(f->book().pageSide, 2);
    ASSERT_EQ(f->list().High(), 1);
    EXPECT_EQ(f->list().items[1].color, kRedRef);
}

TEST_F(PrintModelTest, PrintedPageIsTurnedWithTheSpineStripOnItsBindingSide) {
    screen->PrintStart();
    ASSERT_EQ(screen->printLabelClick(false, RunChoice::None).printed, 1);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const QImage& sheet = printer.jobs[0].images[0];
    ASSERT_EQ(sheet.size(), QSize(291, 291));
    // A right-hand page turned counter-clockwise: its binding (left) edge runs along the
    // bottom of the sheet, blank for the spine allowance: Round(291 x 130 / 1480) = 26 rows.
    EXPECT_EQ(sheet.pixel(150, 290), qRgb(255, 255, 255));
    EXPECT_EQ(sheet.pixel(150, 291 - 26), qRgb(255, 255, 255));
    EXPECT_EQ(sheet.pixel(150, 291 - 27), qRgb(255, 0, 0));
    EXPECT_EQ(sheet.pixel(150, 0), qRgb(255, 0, 0));
}

TEST_F(PrintModelTest, OddRunPrintsEachIndexFromThePageStore) {
    screen->PrintStart();
    const RunOutcome out = screen->printLabelClick(true, RunChoice::Odd);
    EXPECT_EQ(out.printed, 15);
    EXPECT_TRUE(fb.messages().isEmpty());
    ASSERT_EQ(printer.jobs.size(), 15u);
    EXPECT_EQ(printer.jobs[4].images[0].pixel(150, 100), qRgb(255, 0, 0));      // index 5
    EXPECT_EQ(printer.jobs[5].images[0].pixel(150, 100), qRgb(0, 255, 0));      // index 6
    EXPECT_EQ(printer.jobs[6].images[0].pixel(150, 100), qRgb(255, 255, 255));  // empty page
    EXPECT_EQ(f->book().currentPage, 15);
    EXPECT_EQ(f->book().pageSide, 2);
}

TEST_F(PrintModelTest, UnreadablePageIsNamedAndTheRunGoesOn) {
    screen->PrintStart();
    // Index 7's item file exists but holds no record.
    f->book().currentPage = 7;
    ASSERT_TRUE(f->PbfSave(kPageFolder));
    ASSERT_TRUE(
        test::writeFile(f->pageFolderPath(kPageFolder) + QStringLiteral("/tav.dat"), QByteArray()));
    f->book().currentPage = 5;
    const RunOutcome out = screen->printLabelClick(true, RunChoice::Odd);
    EXPECT_EQ(out.printed, 14);
    EXPECT_EQ(fb.messages(), QStringList{kPrintFailedText + QStringLiteral("\n13ページ")});
}

}  // namespace
}  // namespace tav
