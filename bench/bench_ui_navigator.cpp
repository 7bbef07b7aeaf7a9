// The page navigator over the data model, on a "Basic" book whose 17 page indexes each hold
// 16 photo items (pictures 750 x 500, thumbnails 296 x 197, all in the page store). The fixed
// pauses of a page change are not taken (the recording feedback skips them).
//
//   NavigatorClick/withScreen  a click on the thumbnail of the other spread (3 <-> 4): save
//                              the page left, load the new one, draw its thumbnail and the
//                              1280 x 800 screen through the real canvas widget (its back
//                              buffer drawn by the renderer, then painted into the window by
//                              the event loop), the window's pending paints done: what the
//                              user waits for after a click
//   NavigatorClick/noScreen    the same without a canvas (the canvas's share)
//   PageSwitchReference        the reference: PbfSave(kPageFolder), other page index,
//   PbfLoad(kPageFolder) of
//                              the same two pages, nothing drawn
//   NavigatorRebuild           RebuildNavigator: 17 pages loaded and drawn into their
//                              thumbnails, then page index 0 loaded again
//   RebuildReference           the reference: PbfLoad(kPageFolder) of the 17 page indexes and of
//   page
//                              index 0 again (the loads a rebuild does today)
//   ThumbnailFilesOnly         a lower bound for a rebuild: reading and decoding only what a
//                              thumbnail draws from, the 16 thumbnail bitmaps and tav.dat of
//                              each page folder (the full pictures are never drawn there)
//
// The navigator and the canvas alone, without the rest of the window (busy box, bars, panels):
// bench_ui_windowclick times the click in the whole window, the figure the user meets.
// Target: NavigatorClick <= 1.25 x PageSwitchReference. Both run with the files in the
// system's page cache (warm), as after the first visit of a page. Ratios are printed at the
// end from the fastest of the repetitions.
//
// After the benchmarks, 300 clicks and 300 reference switches run in turn (printed as
// "medians of 300 in turn"): the figure to trust on a machine whose speed drifts.
//
// Clicks come far apart: before each timed click (and each timed reference switch) the program
// is left idle for kIdle, untimed, so the worker threads have gone back to sleep and every
// click pays for waking them, as the user's does. Back to back, the second click would find
// them still awake from the first.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport.h"
#include "canvaswidget.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "imaging/bmp.h"
#include "navigator/modelnavigatorhost.h"
#include "navigator/navigatorframe.h"
#include "render/pagerenderer.h"

using namespace tav;

namespace {

constexpr int kPhotos = 16;
using bench::secondsAfterIdle;

// secondsAfterIdle as the iteration's time (the benchmarks using it run with UseManualTime).
template <typename Step>
void afterIdle(benchmark::State& state, Step&& step) {
    state.SetIterationTime(secondsAfterIdle(step));
}

// The book in the page store, the model on page index 0, a navigator over it.
struct Book {
    bench::SpreadModel model;  // "Basic", 1280 x 800 canvas
    std::unique_ptr<TForm2>& f = model.f;
    std::unique_ptr<PageRenderer> renderer;
    std::unique_ptr<ModelNavigatorHost> host;
    std::unique_ptr<NavigatorFrame> nav;
    std::unique_ptr<CanvasWidget> canvas;  // while the screen is drawn
    bool ok = true;

    Book() {
        ok = bench::storePhotoBook(*f, kPhotos);
        ok = f->switchToPage(0, kSideKeep, TForm2::kDiscardPage) && ok;
        renderer = std::make_unique<PageRenderer>(*f);
        host = std::make_unique<ModelNavigatorHost>(*f, *renderer);
        // The window's hook: the canvas draws the page shown (when there is one).
        host->hooks.pageShown = [this] {
            if (canvas) canvas->repaintPage();
        };
        host->hooks.pageLoading = [this] {
            if (canvas) canvas->prepareForPageLoad();
        };
        nav = std::make_unique<NavigatorFrame>(*host);
        nav->resize(nav->width(), 800);
        nav->show();
    }

    // The navigator rebuilt and page index 3 shown, with the canvas when withScreen.
    void startClicks(bool withScreen) {
        if (withScreen) {
            canvas = std::make_unique<CanvasWidget>(*f, *renderer);
            canvas->resize(f->view().canvasWidth, f->view().canvasHeight);
            canvas->show();
        }
        nav->RebuildNavigator();
        click(3);
        ok = ok && f->book().currentPage == 3;
    }
    // A click on the thumbnail of the other spread (3 <-> 4), then the repaints and paints it
    // left in the event queue, as the window's loop runs them before the next input.
    void click(int page) {
        nav->thumbnail(page)->click();
        QApplication::processEvents();
    }
    int otherPage() const { return f->book().currentPage == 3 ? 4 : 3; }
    bool clickLanded(int page) const {
        return f->book().currentPage == page && f->pages().cache.imageCount() == kPhotos;
    }
    bool referenceSwitch() { return bench::referenceSwitch(*f, kPhotos); }
};

// Made on first use, destroyed in main before the application object.
std::unique_ptr<Book> theBook;
Book& book() {
    if (!theBook) theBook = std::make_unique<Book>();
    return *theBook;
}

void NavigatorClick(benchmark::State& state) {
    Book& b = book();
    b.startClicks(state.range(0) != 0);
    if (!b.ok) state.SkipWithError("set-up failed");
    for (auto _ : state) {
        const int other = b.otherPage();
        afterIdle(state, [&] { b.click(other); });
        if (!b.clickLanded(other)) state.SkipWithError("page change failed");
    }
    b.canvas.reset();
}

void PageSwitchReference(benchmark::State& state) {
    Book& b = book();
    b.f->switchToPage(3, kSideKeep, TForm2::kDiscardPage);
    for (auto _ : state) {
        bool ok = true;
        afterIdle(state, [&] { ok = b.referenceSwitch(); });
        if (!ok) state.SkipWithError("page store failed");
    }
}

void NavigatorRebuild(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) {
        b.nav->RebuildNavigator();
        if (b.f->book().currentPage != 0) state.SkipWithError("rebuild failed");
    }
}

void RebuildReference(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) {
        bool ok = true;
        for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0}) {
            b.f->book().currentPage = page;
            ok = b.f->PbfLoad(kPageFolder) && ok;
        }
        if (!ok) state.SkipWithError("page store failed");
    }
}

void ThumbnailFilesOnly(benchmark::State& state) {
    Book& b = book();
    QStringList folders;
    for (int page = 0; page < kPageIndexCount; ++page) {
        b.f->book().currentPage = page;
        folders << b.f->pageFolderPath(kPageFolder) + QLatin1Char('/');
    }
    b.f->switchToPage(0, kSideKeep, TForm2::kDiscardPage);
    for (auto _ : state) {
        bool ok = true;
        for (const QString& folder : folders) {
            QFile items(folder + QStringLiteral("tav.dat"));
            ok = items.open(QIODevice::ReadOnly) && !items.readAll().isEmpty() && ok;
            for (int n = 1; n <= kPhotos; ++n)
                ok = !readBmpFile(folder + QStringLiteral("t%1.bmp").arg(n)).isNull() && ok;
        }
        if (!ok) state.SkipWithError("page folder unreadable");
    }
}

BENCHMARK(NavigatorClick)
    ->Name("NavigatorClick/withScreen")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(NavigatorClick)
    ->Name("NavigatorClick/noScreen")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(PageSwitchReference)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(NavigatorRebuild)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(RebuildReference)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(ThumbnailFilesOnly)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

// Clicks and reference switches taken in turn, each after kIdle, so both meet the same state
// of the machine (other programs, clock speed) however it drifts during the run: the medians
// of `rounds` pairs and their ratio, printed as one line.
void printAlternating(bool withScreen, int rounds) {
    Book& b = book();
    b.startClicks(withScreen);
    std::vector<double> click, reference;
    bool ok = b.ok;
    for (int i = 0; i < rounds && ok; ++i) {
        const int other = b.otherPage();
        click.push_back(1e3 * secondsAfterIdle([&] { b.click(other); }));
        ok = b.clickLanded(other);
        reference.push_back(1e3 * secondsAfterIdle([&] { ok = b.referenceSwitch() && ok; }));
    }
    b.canvas.reset();
    if (!ok) {
        std::printf("alternating run failed\n");
        return;
    }
    const double c = bench::medianOf(click), r = bench::medianOf(reference);
    std::printf("%-28s %8.2f ms = %.2f x PageSwitchReference (%.2f ms)  medians of %d in turn\n",
                withScreen ? "NavigatorClick/withScreen" : "NavigatorClick/noScreen", c, c / r, r,
                rounds);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const bool bookMade = theBook != nullptr;
    reporter.printRatio("NavigatorClick/withScreen/1", "PageSwitchReference", "  target <= 1.25");
    reporter.printRatio("NavigatorClick/noScreen/0", "PageSwitchReference", "  target <= 1.25");
    reporter.printRatio("NavigatorRebuild", "RebuildReference", "");
    reporter.printRatio("NavigatorRebuild", "ThumbnailFilesOnly",
                        "  (micro: a lower bound, not a user path)");
    if (bookMade) {
        printAlternating(true, 300);
        printAlternating(false, 300);
    }
    theBook.reset();
    benchmark::Shutdown();
    return 0;
}
