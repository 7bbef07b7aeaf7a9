// The property toolbar's refresh after an arrow-key move, against the 16.7 ms frame budget.
//
// Scene: the right-hand page of the "Basic" spread at page index 5, 20 items on each half (8
// photos with 750 x 500 screen pictures, 4 three-line text items, 8 shapes), 20 of them
// selected (the right half).
//
// Standalone (1280 x 800 back buffer at zoom level 5): one iteration moves the 20 items one
// unit through the model, the change notice makes the real PropertyToolbar widget run
// ShowSelectionProperties and load its controls, and the page is redrawn on a back buffer.
// Reference: the same move and redraw without a toolbar listening.
//
// In the window: the same scene in the real main window (TForm1) on the design screen, with
// the toolbar hosted in the tool area. One iteration is a right or left arrow key event sent
// to the canvas as the keyboard delivers it: the window's key map moves the selection by 1 mm,
// the toolbar follows the notice, the canvas redraws its back buffer and paints it (the
// queued repaint and the paint event are run before the iteration ends). Reference: the same
// key in the same window with the toolbar unsubscribed from the model.
//
// Goal: the toolbar's share <= 4 ms, the whole frame well within 16.7 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchsupport.h"
#include "canvaswidget.h"
#include "edit/toolvalues.h"
#include "editor/propertytoolbar.h"
#include "render/pagerenderer.h"
#include "shell/form1.h"
#include "shell/screens.h"
#include "shell/widgetfeedback.h"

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

// Message boxes dropped, pauses skipped: the window's start-up waits are not the frame.
class SilentFeedback : public WidgetFeedback {
  public:
    using WidgetFeedback::WidgetFeedback;
    void showmess(const QString&) override {}
    void information(const QString&) override {}
    void warning(const QString&) override {}
    bool confirm(const QString&) override { return false; }
    void pause(int) override {}
};

// The main window on the design screen with the busy spread on page index 5.
struct WindowScene {
    QTemporaryDir base;
    std::unique_ptr<TForm1> window;
    CanvasWidget* canvas = nullptr;

    WindowScene() {
        qputenv("TAV_WORK_BASE", base.path().toLocal8Bit());
        window = std::make_unique<TForm1>(
            QString(), [](QWidget* owner) { return std::make_unique<SilentFeedback>(owner); });
        window->show();
        while (!window->firstActivationDone()) QApplication::processEvents();
        window->ChangeMenu(smDesign);
        TForm2& f = window->model();
        f.switchToPage(5, kSideRight);
        f.view().zoomLevel = 5;
        for (int i = 0; i < 16; ++i) {
            f.pages().cache.addImage(picture(i));
            f.pages().cache.THaddImage(picture(i).scaled(375, 250));
        }
        fillHalf(f, -1, 1, false);
        fillHalf(f, +1, 9, true);
        f.list().anySelected = true;
        canvas = window->findChild<CanvasWidget*>(QStringLiteral("PBMain"));
        window->activateWindow();
        canvas->setFocus();
        settle();
        // The key must reach the editor and move the selection, or nothing is measured.
        const int before = f.list().items[21].centerX;
        arrowKey(Qt::Key_Right);
        if (f.list().items[21].centerX != before + 10) {
            std::fprintf(stderr, "the arrow key did not move the selection\n");
            std::abort();
        }
        arrowKey(Qt::Key_Left);
    }
    ~WindowScene() { qunsetenv("TAV_WORK_BASE"); }
    static void settle() {
        // The canvas repaints from a queued call, then paints on the update request.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void arrowKey(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &release);
        settle();
    }
};

WindowScene* windowScene = nullptr;

void runInWindow(benchmark::State& state) {
    WindowScene& w = *windowScene;
    w.arrowKey(Qt::Key_Right);
    bool right = false;
    for (auto _ : state) {
        right = !right;  // back and forth, so the scene stays the same
        w.arrowKey(right ? Qt::Key_Left : Qt::Key_Right);
    }
}

void BM_WindowArrowKeyToolbarUnsubscribed(benchmark::State& state) {
    TForm2& f = windowScene->window->model();
    PropertyToolbar* bar = windowScene->window->findChild<PropertyToolbar*>();
    f.removeObserver(bar);
    runInWindow(state);
    f.addObserver(bar);
}

void BM_WindowArrowKeyWithPropertyToolbar(benchmark::State& state) {
    runInWindow(state);
}

BENCHMARK(BM_ArrowKeyRepaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ArrowKeyWithPropertyToolbar)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_WindowArrowKeyToolbarUnsubscribed)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_WindowArrowKeyWithPropertyToolbar)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto s = std::make_unique<Scene>();
    scene = s.get();
    auto w = std::make_unique<WindowScene>();
    windowScene = w.get();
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
    const double wref = reporter.timesMs["BM_WindowArrowKeyToolbarUnsubscribed"];
    const double wall = reporter.timesMs["BM_WindowArrowKeyWithPropertyToolbar"];
    if (wref > 0 && wall > 0)
        std::printf(
            "in the main window, toolbar hosted: %.3f ms per arrow key (frame budget 16.7 ms, "
            "%s), toolbar unsubscribed %.3f ms, toolbar's share %.3f ms (goal <= 4 ms, %s)\n",
            wall, wall <= 16.7 ? "within" : "OVER", wref, wall - wref,
            wall - wref <= 4.0 ? "met" : "NOT met");
    windowScene = nullptr;
    w.reset();
    scene = nullptr;
    s.reset();
    benchmark::Shutdown();
    return 0;
}
