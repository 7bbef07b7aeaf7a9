// Full screen repaint of a busy spread: 16 photos (6 of them turned), text and shapes, at
// 1280 x 800, as every mouse move over the canvas does it. The figure is set against the
// editor's budget of 6 ms per repaint and against one plain full-screen image copy measured
// in the same run (the least a repaint can cost). With TAV_BENCH_DUMP=<file.png> the first
// repaint of each spread is saved there, to see what is measured. Mouse moves come several
// milliseconds apart, so each timed repaint (and each reference copy) follows an untimed idle
// moment in which the worker threads go back to sleep.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <thread>

#include "benchsupport.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "render/pagerenderer.h"

namespace {

// The untimed pause between two repaints.
void idleBetweenMoves(benchmark::State& state) {
    state.PauseTiming();
    std::this_thread::sleep_for(tav::bench::kIdle);
    state.ResumeTiming();
}

using namespace tav;

constexpr double kBudgetMs = 6.0;

// A thumbnail with some structure (gradients and a green patch for the key colour).
QImage thumbnail(int seed, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(
                x, y,
                qRgb((x * 7 + seed * 31) & 255, (y * 5 + seed * 17) & 255, (x + y + seed) & 255));
    for (int y = h / 3; y < h / 2; ++y)
        for (int x = w / 3; x < w / 2; ++x) img.setPixel(x, y, qRgb(0, 255, 0));
    return img;
}

struct BusySpread {
    QTemporaryDir tmp;
    RecordingFeedback fb;
    std::unique_ptr<TForm2> f;
    std::unique_ptr<PageRenderer> r;
    QImage backBuffer;  // the screen the renderer draws on

    explicit BusySpread(int zoomLevel) {
        f = std::make_unique<TForm2>(fb, tmp.path() + QStringLiteral("/tav_backup_editor"));
        f->view().canvasWidth = 1280;
        f->view().canvasHeight = 800;
        f->view().zoomLevel = zoomLevel;
        f->book().currentPage = 3;
        f->book().pageSide = 2;
        f->book().setTavType();
        r = std::make_unique<PageRenderer>(*f);
        backBuffer = QImage(f->view().canvasWidth, f->view().canvasHeight, QImage::Format_RGB32);
        backBuffer.fill(Qt::white);
        r->setTarget(RenderTarget::screen(backBuffer));
        const int angles[16] = {0, 15, 0, 0, -30, 0, 90, 0, 0, 45, 0, 0, 200, 0, 0, 350};
        for (int i = 0; i < 16; ++i) {
            f->pages().cache.addImage(thumbnail(i, 640, 480));
            f->pages().cache.THaddImage(thumbnail(i, 160, 120));
            TItemStatus it;
            it.kind = kPhoto;
            it.isBitmap = i % 3 == 0;
            it.transColor = kPhotoTransColor;
            it.color = kColorWhite;
            it.imageNo = i + 1;
            it.photoNo = i;
            it.angle = angles[i];
            const int col = i % 4, row = (i / 4) % 2, side = i < 8 ? -1 : 1;
            it.centerX = side * (250 + col * 300) - (side < 0 ? 0 : 0);
            it.centerY = -350 + row * 600 + (i % 2) * 60;
            it.width = 420 + (i % 3) * 40;
            it.height = 320 + (i % 2) * 60;
            it.text = QStringLiteral("写真%1").arg(i + 2);
            f->list().items.push_back(it);
        }
        for (int i = 0; i < 3; ++i) {
            TItemStatus t;
            t.kind = kText;
            t.fontName =
                i == 1 ? QStringLiteral("@ＭＳ Ｐゴシック") : QStringLiteral("ＭＳ Ｐゴシック");
            t.text = QStringLiteral("春の旅行 2024\r\n家族で海へ");
            t.fontSize = 50;
            t.linePitch = 75;
            t.lineCount = 2;
            t.centerX = -900 + i * 700;
            t.centerY = 620;
            t.width = 400;
            t.height = 125;
            t.angle = i == 2 ? 10 : 0;
            f->list().items.push_back(t);
        }
        for (int i = 0; i < 4; ++i) {
            TItemStatus s;
            s.kind = i % 2 ? kEllipse : kRectangle;
            s.color = 0x00336699;
            s.centerX = -1100 + i * 700;
            s.centerY = -650;
            s.width = 300;
            s.height = 120;
            s.angle = i * 20;
            f->list().items.push_back(s);
        }
        // One selected photo so the overlay draws its marks too.
        f->list().items[5].selected = true;
        f->list().anySelected = true;
        r->MPaint(RenderTarget::screen(
            backBuffer));  // first paint fills the rendering cache and the text layout
        if (qEnvironmentVariableIsSet("TAV_BENCH_DUMP"))
            backBuffer.save(qEnvironmentVariable("TAV_BENCH_DUMP"));
    }
};

// The spread at zoom level 5 (the start level) or 8 (the closest, most pixels).
BusySpread& spread(int zoomLevel) {
    static BusySpread atStart(5), closest(8);
    return zoomLevel == 8 ? closest : atStart;
}

void BM_RepaintBusySpread(benchmark::State& state) {
    BusySpread& s = spread(int(state.range(0)));
    for (auto _ : state) {
        idleBetweenMoves(state);
        s.r->MPaint(RenderTarget::screen(s.backBuffer));
        benchmark::DoNotOptimize(s.backBuffer.constBits());
    }
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_RepaintBusySpread)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the photo renderings made anew on every repaint (first paint after a change).
void BM_RepaintBusySpreadUncached(benchmark::State& state) {
    BusySpread& s = spread(int(state.range(0)));
    for (auto _ : state) {
        s.r->photoCache.clear();
        idleBetweenMoves(state);
        s.r->MPaint(RenderTarget::screen(s.backBuffer));
        benchmark::DoNotOptimize(s.backBuffer.constBits());
    }
}
BENCHMARK(BM_RepaintBusySpreadUncached)
    ->Arg(5)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Reference: one full-screen image drawn onto the back buffer.
void BM_ReferenceFullScreenCopy(benchmark::State& state) {
    BusySpread& s = spread(5);
    QImage src(1280, 800, QImage::Format_RGB32);
    src.fill(0xFF808080);
    for (auto _ : state) {
        idleBetweenMoves(state);
        QPainter p(&s.backBuffer);
        p.drawImage(0, 0, src);
        p.end();
        benchmark::DoNotOptimize(s.backBuffer.constBits());
    }
}
BENCHMARK(BM_ReferenceFullScreenCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints each figure next to the budget and the reference copy of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedRealTime();  // in the run's unit (ms)
            if (run.benchmark_name().find("Reference") != std::string::npos)
                referenceMs = ms;
            else
                results.emplace_back(run.benchmark_name(), ms);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, ms] : results)
            std::printf(
                "%s%-36s %8.3f ms   budget %.1f ms (%.0f%% of it)   reference copy %.3f ms "
                "(x%.1f)\n",
                name.find("Uncached") != std::string::npos
                    ? "micro: renderings made anew, the first paint after a change only: "
                    : "",
                name.c_str(), ms, kBudgetMs, 100.0 * ms / kBudgetMs, referenceMs,
                referenceMs > 0 ? ms / referenceMs : 0.0);
    }
    double referenceMs = 0;
    std::vector<std::pair<std::string, double>> results;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
