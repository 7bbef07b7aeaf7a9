// Screen repaint of a busy spread against an empty one, and the headless PNG export of a
// full book.
//
// Repaint: MPaint(dtScreen) at 1280 x 800, zoom level 5, of spread index 5 of "Basic" with
// 20 items on each half (8 photos, 3 of them turned; 4 three-line text items, 2 of them
// vertical; 8 rectangles and ellipses, some turned) and 5 items selected. The reference is the
// same repaint of the spread without items, in the same run. Target: busy <= 6 ms per repaint
// on one core (the process pins itself to one CPU unless TAV_BENCH_ALL_CPUS is set).
//
// Export: `tav-editor --export-png BOOK.tvx OUT --dpi 300` of a 31-page book built through the
// model (every page side filled), run as a child process: seconds per page and the child's
// peak resident memory (ru_maxrss). The editor binary is taken from $TAV_EDITOR or from
// ../src/app/tav-editor beside the benchmark's folder. TAV_BENCH_SKIP_EXPORT skips this part;
// TAV_BENCH_DUMP=folder keeps the last busy frame and the exported pages there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "benchsupport.h"
#include "document/form2.h"
#include "edit/toolvalues.h"
#include "feedback/userfeedback.h"
#include "render/pagerenderer.h"

namespace {

using namespace tav;

// A photo-like picture: smooth gradients with noise, so scaling has real work to do.
QImage photoLike(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = qBound(0, (x * 255) / w + noise(rng), 255);
            const int g = qBound(0, (y * 255) / h + noise(rng), 255);
            const int b = qBound(0, ((x + y + seed * 37) % 256) + noise(rng), 255);
            row[x] = qRgb(r, g, b);
        }
    }
    return img;
}

// Fills one half of the current spread (sign -1 left, +1 right) with 20 items: 8 photos
// (cache slots firstSlot..firstSlot+7, three turned), 4 text items (two vertical), 8 shapes.
void fillHalf(TForm2& f, int sign, int firstSlot) {
    const int inner = 1480 - 130;  // shown width of a "Basic" page half
    for (int i = 0; i < 8; ++i) {
        TItemStatus it;
        it.kind = kPhoto;
        it.imageNo = firstSlot + i;
        it.photoNo = firstSlot + i - 1;
        it.isBitmap = (i == 7);
        it.transColor = kPhotoTransColor;
        it.color = kColorWhite;
        it.width = 380;
        it.height = 260;
        it.centerX = sign * (200 + (i % 3) * 420);
        it.centerY = -560 + (i / 3) * 400;
        it.angle = (i == 1) ? 15 : (i == 4) ? 330 : (i == 6) ? 90 : 0;
        it.text = QStringLiteral("写真%1").arg(i);
        f.list().items.push_back(it);
    }
    const QString texts[4] = {
        QStringLiteral("春の旅行\r\n京都・奈良\r\n2024年4月"),
        QStringLiteral("Summer holiday\r\nat the sea\r\nwith friends"),
        QStringLiteral("家族の思い出\r\nいつまでも\r\n大切に"),
        QStringLiteral("はじめての遠足\r\n晴れの日\r\nお弁当"),
    };
    for (int i = 0; i < 4; ++i) {
        TItemStatus it;
        it.kind = kText;
        const bool vertical = i >= 2;
        it.fontName =
            vertical ? QStringLiteral("@ＭＳ Ｐゴシック") : QStringLiteral("ＭＳ Ｐゴシック");
        it.align = vertical ? kAlignStartV : kAlignStartH;
        it.fontSize = 35 + 10 * i;
        it.linePitch = it.fontSize + 18;
        it.lineCount = 3;
        it.text = texts[i];
        it.width = vertical ? 200 : 500;
        it.height = vertical ? 500 : 200;
        it.centerX = sign * (250 + (i % 2) * 600);
        it.centerY = 420 + (i / 2) * 150 - 100;
        it.angle = (i == 1) ? 10 : 0;
        it.color = 0x00202020;
        f.list().items.push_back(it);
    }
    for (int i = 0; i < 8; ++i) {
        TItemStatus it;
        it.kind = (i % 2) ? kEllipse : kRectangle;
        it.width = 150 + 20 * i;
        it.height = 100 + 15 * i;
        it.centerX = sign * (150 + (i % 4) * (inner - 300) / 3);
        it.centerY = 650 - (i / 4) * 1250;
        it.angle = (i % 3 == 0) ? 20 * i : 0;
        it.color = 0x0000A0F0u + 0x101000u * i;
        it.text = QStringLiteral("図形%1").arg(i);
        f.list().items.push_back(it);
    }
}

struct Scene : tav::bench::SpreadModel {
    std::unique_ptr<PageRenderer> r;
    QImage backBuffer;  // the screen the renderer draws on
    std::vector<TItemStatus> busyItems;

    Scene() {
        f->view().zoomLevel = 5;
        // 16 photos of a camera picture decoded at 1/8 for the screen, as the cache holds them.
        for (int i = 0; i < 16; ++i) {
            f->pages().cache.addImage(photoLike(750, 500, i));
            f->pages().cache.THaddImage(photoLike(375, 250, i));
        }
        fillHalf(*f, -1, 1);
        fillHalf(*f, +1, 9);
        // Five items selected: two photos, a text, two shapes.
        for (int i : {1, 3, 10, 15, 30}) f->list().items[i].selected = true;
        f->list().anySelected = true;
        busyItems = f->list().items;
        r = std::make_unique<PageRenderer>(*f);
        backBuffer = QImage(f->view().canvasWidth, f->view().canvasHeight, QImage::Format_RGB32);
        backBuffer.fill(Qt::white);
        r->setTarget(RenderTarget::screen(backBuffer));
    }
    // A screen repaint as the canvas makes it: the tools' live values, then the drawing.
    void repaint() {
        PrepareToolValues(*f);
        r->MPaint(RenderTarget::screen(backBuffer));
    }
    void busy() {
        f->list().items = busyItems;
        f->list().anySelected = true;
    }
    void empty() {
        f->list().items.resize(1);
        f->list().anySelected = false;
    }
};

Scene* scene = nullptr;

void BM_RepaintEmptySpread(benchmark::State& state) {
    scene->empty();
    for (auto _ : state) {
        scene->repaint();
        benchmark::DoNotOptimize(scene->backBuffer.constBits());
    }
}

void BM_RepaintBusySpread(benchmark::State& state) {
    scene->busy();
    scene->repaint();  // text boxes take their measured size once
    for (auto _ : state) {
        scene->repaint();
        benchmark::DoNotOptimize(scene->backBuffer.constBits());
    }
    // TAV_BENCH_DUMP=folder keeps the last busy frame as busy.png for a look.
    const QString dump = qEnvironmentVariable("TAV_BENCH_DUMP");
    if (!dump.isEmpty()) scene->backBuffer.save(dump + QStringLiteral("/busy.png"));
}

BENCHMARK(BM_RepaintEmptySpread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RepaintBusySpread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Console output plus the medians, for the summary line.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    MedianReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianMs[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medianMs;
};

// ---- export of a full book ---------------------------------------------------------------

QString editorBinary() {
    const QString env = qEnvironmentVariable("TAV_EDITOR");
    if (!env.isEmpty()) return env;
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../src/app/tav-editor"));
}

// Builds a 31-page book: 24 camera-size JPEG photos in the photo store, every page side with
// 8 photos, 4 texts and 8 shapes, written as a document. Returns false with a reason when a
// model routine it needs is not available in this build.
bool buildBook(const QString& folder, const QString& docPath, QString& why) {
    const QString work = folder + QStringLiteral("/tav_backup_editor");
    QDir().mkpath(work);
    const QString photos = folder + QStringLiteral("/photos");
    QDir().mkpath(photos);
    RecordingFeedback fb;
    TForm2 f(fb, work);
    f.book().bookTypeName = QStringLiteral("Basic");
    for (int i = 0; i < 24; ++i) {
        const QString path = photos + QStringLiteral("/p%1.jpg").arg(i);
        if (!photoLike(3000, 2000, i).save(path, "JPEG", 90)) {
            why = QStringLiteral("cannot write test photos");
            return false;
        }
        if (!f.FileExtSub(path, PhotoLibrary::fileKindOf(path))) {
            why = QStringLiteral("the photo store cannot take photos in this build");
            return false;
        }
    }
    for (int page = 0; page < f.book().pageCount; ++page) {
        f.book().currentPage = page;
        f.book().setTavType();
        f.list().items.resize(1);
        f.pages().cache.clear();
        const int halves = page == 0 ? 1 : 2;
        for (int h = 0; h < halves; ++h) {
            const int sign = page == 0 ? 1 : (h == 0 ? -1 : 1);
            if (page == 1 && sign < 0) continue;
            if (page == f.book().pageCount - 1 && sign > 0) continue;
            const size_t before = f.list().items.size();
            for (int i = 0; i < 8; ++i) {
                f.photos().photoStripRow = (page * 5 + h * 8 + i) % f.photos().gaCount();
                f.addImg(0, 0);
            }
            if (f.list().items.size() != before + 8) {
                why = QStringLiteral("addImg does not add photos in this build");
                return false;
            }
            // Place the photos in a grid and add texts and shapes like the repaint scene.
            std::vector<TItemStatus> extra;
            {
                TForm2& g = f;
                const std::vector<TItemStatus> keep = g.list().items;
                g.list().items.resize(1);
                fillHalf(g, sign, 1);
                extra.assign(g.list().items.begin() + 9, g.list().items.end());
                std::vector<TItemStatus> grid(g.list().items.begin() + 1,
                                              g.list().items.begin() + 9);
                g.list().items = keep;
                for (int i = 0; i < 8; ++i) {
                    TItemStatus& p = g.list().items[before + i];
                    p.centerX = grid[i].centerX;
                    p.centerY = grid[i].centerY;
                    p.width = grid[i].width;
                    p.height = grid[i].height;
                    p.angle = grid[i].angle;
                }
            }
            for (const TItemStatus& it : extra) f.list().items.push_back(it);
        }
        // A screen repaint sizes the text boxes from their text, as editing does.
        f.view().canvasWidth = 1280;
        f.view().canvasHeight = 800;
        QImage screen;
        PageRenderer(f).MPaint(RenderTarget::screen(screen));
        if (!f.PbfSave(kPageFolder)) {
            why = QStringLiteral("the page store cannot save pages in this build");
            return false;
        }
    }
    f.book().bookCodeFromType(f.book().bookTypeName);
    if (f.writeDocument(docPath) != 0) {
        why = QStringLiteral("documents cannot be written in this build");
        return false;
    }
    return true;
}

void benchExport() {
    const QString editor = editorBinary();
    if (!QFileInfo(editor).isExecutable()) {
        std::printf("export: skipped, no editor binary at %s\n", qPrintable(editor));
        return;
    }
    QTemporaryDir tmp;
    const QString doc = tmp.path() + QStringLiteral("/book.tvx");
    QString why;
    QElapsedTimer build;
    build.start();
    if (!buildBook(tmp.path(), doc, why)) {
        std::printf("export: skipped, %s\n", qPrintable(why));
        return;
    }
    std::printf("export: book of %lld bytes built in %.1f s\n",
                static_cast<long long>(QFileInfo(doc).size()), build.elapsed() / 1000.0);
    // With TAV_BENCH_DUMP the exported pages are kept in that folder's "export".
    const QString dump = qEnvironmentVariable("TAV_BENCH_DUMP");
    const QByteArray out =
        (dump.isEmpty() ? tmp.path() + QStringLiteral("/out") : dump + QStringLiteral("/export"))
            .toLocal8Bit();
    const QByteArray exe = editor.toLocal8Bit(), docb = doc.toLocal8Bit();
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        execl(exe.constData(), exe.constData(), "--export-png", docb.constData(), out.constData(),
              "--dpi", "300", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) {
        std::printf("export: could not run %s\n", exe.constData());
        return;
    }
    const double secs = timer.elapsed() / 1000.0;
    const int pages = static_cast<int>(
        QDir(QString::fromLocal8Bit(out)).entryList({QStringLiteral("*.png")}, QDir::Files).size());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || pages == 0) {
        std::printf("export: failed (status %d, %d pages written)\n", status, pages);
        return;
    }
    std::printf("export: %d pages at 300 dpi in %.2f s = %.3f s per page; peak memory %.1f MB\n",
                pages, secs, secs / pages, ru.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TAV_BENCH_ALL_CPUS")) {
        // One core: pin the process (and every thread it starts) to the CPU it runs on.
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Scene s;
    scene = &s;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double empty = reporter.medianMs["BM_RepaintEmptySpread"];
    const double busy = reporter.medianMs["BM_RepaintBusySpread"];
    if (empty > 0 && busy > 0)
        std::printf(
            "repaint 1280x800: busy spread %.3f ms (target <= 6 ms, %s), empty spread "
            "%.3f ms, busy / empty = %.2f\n",
            busy, busy <= 6.0 ? "met" : "NOT met", empty, busy / empty);
    scene = nullptr;
    if (qEnvironmentVariableIsEmpty("TAV_BENCH_SKIP_EXPORT")) benchExport();
    benchmark::Shutdown();
    return 0;
}
