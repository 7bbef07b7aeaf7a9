// The print screen's preview rebuild after a paper change, through the real widgets at the
// screen's size (the print screen of a 1280 x 800 window: the step column and the preview
// frame), goal <= 100 ms. One iteration is what picking a paper in the list costs: the
// paper applied, lists and metrics read again, the front page and the back of the leaf drawn
// by the renderer (with the page switch to the back and again), the scene painted, the
// column's widgets and the preview picture updated and the screen repainted.
//
// Scene: page index 5 of a "Basic" book (16 shapes on each half, in the page store), the
// right-hand page current, on an in-memory printer of 300 dpi without user-defined sizes,
// "自動選択" off, papers A4 and A5 in turn.
//
// Reference, in the same run: one repaint of the same spread on the design screen (MPaint
// onto the 1280 x 800 canvas back buffer), with no page loaded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <memory>

#include "benchsupport.h"
#include "print/memoryprinterlayer.h"
#include "print/modelprintsource.h"
#include "print/printscreen.h"
#include "print/printscreenmodel.h"
#include "render/pagerenderer.h"

namespace {

struct Scene : tav::bench::SpreadModel {
    tav::MemoryPrinterLayer printer;
    std::unique_ptr<tav::PageRenderer> r;
    QImage backBuffer{1280, 800, QImage::Format_RGB32};
    std::unique_ptr<tav::PrintScreen> screen;
    QComboBox* papers = nullptr;
    Scene() {
        for (int page : {6, 5}) tav::bench::storeShapeSpread(*f, page);
        printer.printers = {tav::MemoryPrinterLayer::standardPrinter("bench", 300, false)};
        printer.keepImages = false;
        r = std::make_unique<tav::PageRenderer>(*f);
        screen = std::make_unique<tav::PrintScreen>(nullptr);
        screen->attach(printer, std::make_unique<tav::ModelPrintSource>(*f, *r), fb);
        screen->resize(1280, 712);  // the window less its top and bottom bars
        screen->show();
        screen->prepare();
        papers = screen->findChild<QComboBox*>(QStringLiteral("papreCombo"));
        screen->model()->CB1Click(false);
    }
};

void BM_PrintScreenPaperChange(benchmark::State& state) {
    Scene s;
    int paper = 0;
    for (auto _ : state) {
        s.papers->setCurrentIndex(paper);
        emit s.papers->activated(paper);
        s.screen->repaint();
        paper = 1 - paper;
    }
}
BENCHMARK(BM_PrintScreenPaperChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignScreenRepaint(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.r->MPaint(tav::RenderTarget::screen(s.backBuffer));
        benchmark::DoNotOptimize(s.backBuffer.constBits());
    }
}
BENCHMARK(BM_DesignScreenRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tav::bench::FastestRunReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    rep.printRatio("BM_PrintScreenPaperChange", "BM_DesignScreenRepaint",
                   " (goal: the paper change <= 100 ms)");
    benchmark::Shutdown();
    return 0;
}
