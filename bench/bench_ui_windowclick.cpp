// A navigator click in the whole main window, as the user makes it: the program's own window
// (TForm1, 1280 x 800 on the offscreen platform) restored from a work folder holding a "Basic"
// book whose 17 page indexes each hold 16 photo items (pictures 750 x 500, thumbnails
// 296 x 197), on the design screen. Each timed click goes to the other spread (3 <-> 4) and
// runs until the event loop has done every paint it left, with the busy box, the wait cursor,
// the window held during the change, the navigator, the canvas and the rest of the window as
// they are; only the fixed pauses of a page change are skipped (the feedback does not sleep).
//
//   WindowClick         the click
//   PageSwitchReference PbfSave(kPageFolder), the other page index, PbfLoad(kPageFolder) of
//                       the same pages by a model of its own, nothing drawn; on a copy of the
//                       book in a work folder of its own (two models saving into one folder
//                       would each find the other's files changed and write them anew)
//
// Both take turns, each after kIdle of an idle program (clicks come far apart, so the worker
// threads have gone to sleep), 300 of each; the medians and their ratio are printed. Target:
// WindowClick <= 1.25 x PageSwitchReference. The files stay in the page cache (warm), as after
// a page's first visit.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/scriptedfeedback.h"
#include "benchsupport.h"
#include "document/form2.h"
#include "navigator/navigatorframe.h"
#include "shell/form1.h"
#include "tavdef.h"

using namespace tav;

namespace {

constexpr int kPhotos = 16;
constexpr int kRounds = 300;

// Writes the book into the work folder at `work`.
bool writeBook(const QString& work) {
    RecordingFeedback fb;
    TForm2 f(fb, work);
    f.book().bookTypeName = QStringLiteral("Basic");
    return bench::storePhotoBook(f, kPhotos);
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir base;
    qputenv("TAV_WORK_BASE", base.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString work = base.path() + QLatin1Char('/') + QLatin1String(kWorkFolderName);
    const QString copy = base.path() + QStringLiteral("/reference");
    if (!QDir().mkpath(work) || !writeBook(work) || !QDir().mkpath(copy) || !writeBook(copy)) {
        std::fprintf(stderr, "could not write the book\n");
        return 1;
    }
    // The widget tests' feedback: the real busy box and cursor, boxes answered and recorded,
    // no sleeping.
    ScriptedFeedback* feedback = nullptr;
    auto window = std::make_unique<TForm1>(QString(), [&feedback](QWidget* owner) {
        auto fb = std::make_unique<ScriptedFeedback>(owner);
        feedback = fb.get();
        return fb;
    });
    window->resize(1280, 800);
    window->show();
    if (!waitFor([&] { return window->firstActivationDone(); }, 60000)) {
        std::fprintf(stderr, "the window never became interactive\n");
        return 1;
    }
    window->ChangeMenu(smDesign);
    waitFor([] { return false; }, 200);  // the first paints of the design screen
    auto* nav = window->findChild<NavigatorFrame*>();
    TForm2& model = window->model();
    RecordingFeedback refFeedback;
    TForm2 reference(refFeedback, copy);
    reference.book().bookTypeName = QStringLiteral("Basic");
    reference.book().currentPage = 3;
    reference.book().setTavType();
    bool ok = nav && reference.PbfLoad(kPageFolder);
    const auto click = [&](int page) {
        nav->thumbnail(page)->click();
        QApplication::processEvents();
        ok = ok && model.book().currentPage == page && model.pages().cache.imageCount() == kPhotos;
    };
    if (ok) click(3);
    std::vector<double> clicks, references;
    for (int i = 0; i < kRounds && ok; ++i) {
        const int other = model.book().currentPage == 3 ? 4 : 3;
        clicks.push_back(1e3 * bench::secondsAfterIdle([&] { click(other); }));
        references.push_back(1e3 * bench::secondsAfterIdle([&] {
                                 ok = bench::referenceSwitch(reference, kPhotos) && ok;
                             }));
    }
    if (!ok || (feedback && !feedback->messages.isEmpty())) {
        std::fprintf(stderr, "the clicks failed%s\n",
                     feedback && !feedback->messages.isEmpty()
                         ? qPrintable(QStringLiteral(": ") + feedback->messages.join(u' '))
                         : "");
        return 1;
    }
    const double c = bench::medianOf(clicks), r = bench::medianOf(references);
    std::printf(
        "WindowClick %8.2f ms = %.2f x PageSwitchReference (%.2f ms)  medians of %d in "
        "turn, target <= 1.25\n",
        c, c / r, r, kRounds);
    // A normal end removes the work folder; the temporary folder goes with it anyway.
    window.reset();
    return 0;
}
