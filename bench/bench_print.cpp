// The print pass of one "Basic" inner page at 600 dpi (a 148 x 148 mm page on a sheet of its
// own size: 3496 x 3496 pixels) onto the in-memory printer, against its physical reference
// measured in the same run:
//   time   - two full-size bitmap copies of the page bitmap (the pass itself makes two
//            full-size pictures: the page bitmap and the turned 24-bit sheet); goal <= 3 x.
//   memory - peak resident memory added by the pass against one page bitmap (RGB32);
//            goal <= 2.2 x.
// The items are not drawn (the painter fills two boxes): item drawing is the renderer's cost,
// measured by bench_render. The printer layer keeps no picture, so the figure is the pass
// itself: bitmap, turn and cut, hand-off.
//
// Also the preview rebuild after a paper change, goal <= 100 ms: the user's path (a paper
// picked in the list: settings applied, lists and metrics read, the front page and the back
// of the leaf drawn by the renderer with the page switch to the back and again, the scene
// painted) against one repaint of the same spread on the design screen (MPaint, 1280 x 800)
// in the same run; and the scene alone from given page pictures against one plain drawImage
// of those pictures onto a scene of the same size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

#include "benchsupport.h"
#include "feedback/userfeedback.h"
#include "print/memoryprinterlayer.h"
#include "print/modelprintsource.h"
#include "print/preview.h"
#include "print/printjob.h"
#include "print/printscreenmodel.h"
#include "render/pagerenderer.h"

namespace {

constexpr int kDpi = 600;
const QString kBasic = QStringLiteral("Basic");

struct Printer {
    tav::MemoryPrinterLayer layer;
    tav::PrinterMetrics metrics;
    Printer() {
        layer.setPrinters({tav::MemoryPrinterLayer::standardPrinter("bench", kDpi, true)});
        layer.keepImages = false;
        layer.SetpaperExtent(1480, 1480);
        layer.ApplySettings();
        tav::readPrinterMetrics(layer, metrics);
    }
};

bool paintBoxes(QImage& page, double, double) {
    QPainter p(&page);
    p.fillRect(QRect(100, 100, page.width() / 2, page.height() / 3), QColor(200, 40, 40));
    p.fillRect(QRect(page.width() / 2, page.height() / 2, 600, 600), QColor(40, 40, 200));
    return true;
}

tav::PrintResult printOnePage(Printer& pr, tav::UserFeedback& fb) {
    pr.layer.jobs.clear();
    return tav::PrintCurrentPage({kBasic, 5, 2, 1480, 1480, QStringLiteral("bench")}, pr.metrics,
                                 paintBoxes, pr.layer, fb);
}

// A feedback that ignores everything: the busy box costs nothing here.
class SilentFeedback : public tav::RecordingFeedback {
  public:
    void setBusyText(const QString&) override {}
    void progressStep() override {}
};

void BM_PrintBasicPage600(benchmark::State& state) {
    Printer pr;
    SilentFeedback fb;
    for (auto _ : state) benchmark::DoNotOptimize(printOnePage(pr, fb));
}
BENCHMARK(BM_PrintBasicPage600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_TwoPageBitmapCopies(benchmark::State& state) {
    Printer pr;
    const tav::PrintPlan plan = tav::planPrintPage(kBasic, 5, 2, 1480, 1480, pr.metrics);
    QImage page(plan.pageBitmap, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (auto _ : state) {
        QImage a = page.copy();
        QImage b = page.copy();
        benchmark::DoNotOptimize(a.constBits());
        benchmark::DoNotOptimize(b.constBits());
    }
}
BENCHMARK(BM_TwoPageBitmapCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

struct PreviewScene {
    tav::PreviewInput in;
    QImage front, back;
    PreviewScene() {
        Printer pr;
        in = {kBasic, 5, 2, 1480, 1480, pr.metrics};
        const tav::PreviewLayout L = tav::layoutPreview(in);
        front = QImage(L.preBm, QImage::Format_RGB32);
        front.fill(QColor(200, 40, 40));
        back = QImage(L.backPreBm, QImage::Format_RGB32);
        back.fill(QColor(40, 200, 40));
    }
};

void BM_PreviewRebuild(benchmark::State& state) {
    PreviewScene s;
    for (auto _ : state) {
        const tav::PreviewLayout L = tav::layoutPreview(s.in);
        QImage scene = tav::drawPreview(L, s.in, s.front, s.back);
        benchmark::DoNotOptimize(scene.constBits());
    }
}
BENCHMARK(BM_PreviewRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewPlainDraw(benchmark::State& state) {
    PreviewScene s;
    const tav::PreviewLayout L = tav::layoutPreview(s.in);
    for (auto _ : state) {
        QImage scene(L.sceneRect.size(), QImage::Format_RGB32);
        scene.fill(Qt::white);
        QPainter p(&scene);
        p.drawImage(L.paperArea.topLeft() - L.sceneRect.topLeft(), s.front);
        p.drawImage(L.image4.topLeft() - L.sceneRect.topLeft(), s.back);
        p.end();
        benchmark::DoNotOptimize(scene.constBits());
    }
}
BENCHMARK(BM_PreviewPlainDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pages 5 and 6 of a "Basic" book with shapes on both halves, in the page store; page 5's
// right-hand page current, on the print screen of a printer without user-defined sizes.
struct PrintScreenScene : tav::bench::SpreadModel {
    tav::MemoryPrinterLayer printer;
    std::unique_ptr<tav::PageRenderer> r;
    QImage backBuffer;  // the screen of the reference repaint
    std::unique_ptr<tav::ModelPrintSource> source;
    std::unique_ptr<tav::PrintScreenModel> screen;
    PrintScreenScene() {
        for (int page : {6, 5}) tav::bench::storeShapeSpread(*f, page);
        printer.setPrinters({tav::MemoryPrinterLayer::standardPrinter("bench", 300, false)});
        r = std::make_unique<tav::PageRenderer>(*f);
        source = std::make_unique<tav::ModelPrintSource>(*f, *r);
        screen = std::make_unique<tav::PrintScreenModel>(printer, *source, fb);
        screen->PrintStart();
        screen->CB1Click(false);
    }
};

void BM_PreviewAfterPaperChange(benchmark::State& state) {
    PrintScreenScene s;
    int paper = 0;
    for (auto _ : state) {
        s.screen->papreComboChange(paper);
        paper = 1 - paper;
        benchmark::DoNotOptimize(s.screen->preview.constBits());
    }
}
BENCHMARK(BM_PreviewAfterPaperChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreenRepaintSameSpread(benchmark::State& state) {
    PrintScreenScene s;
    for (auto _ : state) {
        s.r->MPaint(tav::RenderTarget::screen(s.backBuffer));
        benchmark::DoNotOptimize(s.backBuffer.constBits());
    }
}
BENCHMARK(BM_ScreenRepaintSameSpread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The adjusted real time of the benchmark whose name starts with `name`.
double msOf(const tav::bench::RecordingReporter& rep, const std::string& name) {
    for (const auto& [key, ms] : rep.ms)
        if (key.rfind(name + "/", 0) == 0) return ms;
    return 0;
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Peak memory first, in a fresh process: the pass against one page bitmap.
    double peakRatio = 0, pageMb = 0, passMb = 0;
    {
        Printer pr;
        SilentFeedback fb;
        const tav::PrintPlan plan = tav::planPrintPage(kBasic, 5, 2, 1480, 1480, pr.metrics);
        const qint64 pageBytes = qint64(plan.pageBitmap.width()) * plan.pageBitmap.height() * 4;
        const qint64 added = tav::bench::peakIncrease([&] { printOnePage(pr, fb); });
        pageMb = pageBytes / 1e6;
        passMb = added / 1e6;
        peakRatio = double(added) / pageBytes;
    }
    benchmark::Initialize(&argc, argv);
    tav::bench::RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double print = msOf(rep, "BM_PrintBasicPage600");
    const double copies = msOf(rep, "BM_TwoPageBitmapCopies");
    const double preview = msOf(rep, "BM_PreviewRebuild");
    const double plain = msOf(rep, "BM_PreviewPlainDraw");
    std::printf("print of one Basic inner page at 600 dpi (3496 x 3496):\n");
    if (print > 0 && copies > 0)
        std::printf("  time %.1f ms vs two page-bitmap copies %.1f ms: ratio %.2fx (goal <= 3x)\n",
                    print, copies, print / copies);
    std::printf(
        "  peak memory added %.1f MB vs one page bitmap %.1f MB: ratio %.2fx (goal <= 2.2x)\n",
        passMb, pageMb, peakRatio);
    const double paperChange = msOf(rep, "BM_PreviewAfterPaperChange");
    const double repaint = msOf(rep, "BM_ScreenRepaintSameSpread");
    if (paperChange > 0 && repaint > 0)
        std::printf(
            "preview after a paper change %.2f ms (goal <= 100 ms) vs one screen repaint "
            "of the spread %.2f ms: ratio %.1fx\n",
            paperChange, repaint, paperChange / repaint);
    if (preview > 0 && plain > 0)
        std::printf(
            "preview scene from given pictures %.2f ms vs plain draw of them %.2f ms: "
            "ratio %.1fx\n",
            preview, plain, preview / plain);
    benchmark::Shutdown();
    return 0;
}
