// The property toolbar's refresh after an arrow-key move, against the 16.7 ms frame budget.
//
// Scene: the right-hand page of the "Basic" spread at page index 5, 1280 x 800 canvas at zoom
// level 5, 20 items on each half (8 photos with 750 x 500 screen pictures, 4 three-line text
// items, 8 shapes), 20 of them selected (the right half). One iteration is what a press of the
// right arrow key costs: the 20 items move one unit through the model, the change notice makes
// the real PropertyToolbar widget run ShowSelectionProperties and load its controls, and the
// page is redrawn on the canvas's back buffer.
//
// Reference, in the same run: the same move and redraw without a toolbar listening, so the
// difference is the toolbar's share of the frame. Goal: the toolbar's share <= 4 ms, the whole
// frame well within 16.7 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

#include "benchsupport.h"
#include "edit/toolvalues.h"
#include "editor/propertytoolbar.h"
#include "render/pagerenderer.h"

namespace {

using namespace tav;

QImage picture(int seed) {
    QImage img(750, 500, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x * 255) / img.width(), (y * 255) / img.height(), (x + y + seed) % 256);
    }
    return img;
}

// 20 items on one half of the spread (sign -1 left, +1 right), pictures from cache slot
// firstSlot on.
void fillHalf(TForm2& f, int sign, int firstSlot, bool selected) {
    for (int i = 0; i < 20; ++i) {
        TItemStatus it;
        it.selected = selected;
        it.lineCount = 1;
        it.centerX = sign * (200 + (i % 4) * 330);
        it.centerY = -600 + (i / 4) * 300;
        if (i < 8) {
            it.kind = kPhoto;
            it.imageNo = firstSlot + i;
            it.photoNo = firstSlot + i - 1;
            it.transColor = kPhotoTransColor;
            it.color = kColorWhite;
            it.width = 300;
            it.height = 200;
            it.angle = (i == 2) ? 15 : 0;
            it.text = QStringLiteral("写真%1").arg(i);
        } else if (i < 12) {
            it.kind = kText;
            it.fontName = QStringLiteral("ＭＳ Ｐゴシック");
            it.fontSize = 35;
            it.linePitch = 53;
            it.lineCount = 3;
            it.text = QStringLiteral("春の旅行\r\n京都・奈良\r\n2024年4月");
            it.width = 400;
            it.height = 141;
            it.color = 0x00202020;
        } else {
            it.kind = (i % 2) ? kEllipse : kRectangle;
            it.width = 150 + 10 * i;
            it.height = 100 + 5 * i;
            it.angle = (i % 3 == 0) ? 20 : 0;
            it.color = 0x0000A0F0u;
            it.text = QStringLiteral("図形%1").arg(i);
        }
        f.list().items.push_back(it);
    }
}

struct Scene : bench::SpreadModel {
    std::unique_ptr<PageRenderer> r;
    QImage backBuffer;
    std::unique_ptr<PropertyToolbar> toolbar;

    Scene() {
        f->view().zoomLevel = 5;
        for (int i = 0; i < 16; ++i) {
            f->pages().cache.addImage(picture(i));
            f->pages().cache.THaddImage(picture(i).scaled(375, 250));
        }
        fillHalf(*f, -1, 1, false);
        fillHalf(*f, +1, 9, true);
        f->list().anySelected = true;
        r = std::make_unique<PageRenderer>(*f);
        backBuffer = QImage(f->view().canvasWidth, f->view().canvasHeight, QImage::Format_RGB32);
        backBuffer.fill(Qt::white);
    }
    // One arrow-key press: the selected items move one unit right, the notice goes out, the
    // canvas redraws.
    void arrowKey(int step) {
        {
            TForm2::Notices n(*f);
            for (TItemStatus& it : f->list().items)
                if (it.selected) it.centerX += step;
            n.page(DocumentObserver::kPageItems);
        }
        PrepareToolValues(*f);
        r->MPaint(RenderTarget::screen(backBuffer));
    }
};

Scene* scene = nullptr;

void run(benchmark::State& state) {
    scene->arrowKey(1);  // text boxes take their measured size once
    int step = 1;
    for (auto _ : state) {
        step = -step;  // back and forth, so the scene stays the same
        scene->arrowKey(step);
        benchmark::DoNotOptimize(scene->backBuffer.constBits());
    }
}

void BM_ArrowKeyRepaintOnly(benchmark::State& state) {
    scene->toolbar.reset();
    run(state);
}

void BM_ArrowKeyWithPropertyToolbar(benchmark::State& state) {
    scene->toolbar = std::make_unique<PropertyToolbar>(*scene->f);
    scene->toolbar->fillFontList();
    scene->toolbar->show();
    run(state);
    scene->toolbar.reset();
}

BENCHMARK(BM_ArrowKeyRepaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ArrowKeyWithPropertyToolbar)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto s = std::make_unique<Scene>();
    scene = s.get();
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ref = reporter.timesMs["BM_ArrowKeyRepaintOnly"];
    const double all = reporter.timesMs["BM_ArrowKeyWithPropertyToolbar"];
    if (ref > 0 && all > 0)
        std::printf(
            "arrow key, 20 selected items, busy spread: %.3f ms per frame with the property "
            "toolbar (frame budget 16.7 ms, %s), repaint alone %.3f ms, toolbar's share "
            "%.3f ms (goal <= 4 ms, %s)\n",
            all, all <= 16.7 ? "within" : "OVER", ref, all - ref,
            all - ref <= 4.0 ? "met" : "NOT met");
    scene = nullptr;
    s.reset();
    benchmark::Shutdown();
    return 0;
}
