// Folder browser thumbnails on a folder of 12-megapixel JPEGs (4000 x 3000, quality 90, about
// the size of camera files), shown by the real photo selection frame (its list view painting
// on the offscreen platform), with the files evicted from the page cache before every timed
// run (posix_fadvise DONTNEED), as when a card or a folder is opened for the first time:
//   first visit:   openFolder until every thumbnail is in the browser's model and painted
//                  (listing on a worker, thumbnails on the pool, delivery, model update, view
//                  repaint: the path the user waits for)
//                  vs  cores x the rate of `djpeg -scale 1/8` on one core, on the same files
//                  (and, for reference, the same djpeg work run on all cores at once)
//   second visit:  the same from the thumbnail cache (goal under 1 s for 1,000 files)
//   stall:         the longest gap between ticks of a 1 ms timer on the window's thread while
//                  it runs its event loop during a visit: model updates and repaints of the
//                  real view are in it (goal at most 16 ms), next to the same timer while
//                  djpeg runs on all cores and on an idle loop (what the machine itself adds).
// The djpeg runs start one process per file (xargs), which costs about a millisecond each
// and so counts slightly against the reference. TAV_BENCH_THUMB_FILES sets the file count
// (default 1000, about 1.5 GB in a temporary folder).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "benchsupport.h"
#include "feedback/userfeedback.h"
#include "imaging/jpeg.h"
#include "picker/photoselectframe.h"
#include "picker/pickerhost.h"
#include "picker/pickerrules.h"
#include "picker/thumbnailservice.h"

// The camera-like files are made as the tests make theirs.
#include "../tests/support/exifjpeg.h"

namespace {

struct Folder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tav-thumbs-XXXXXX")};
    QString photos, cache, empty;
    QStringList files;
    int count = 0;
    qint64 bytes = 0;
};

// A camera-like picture: smooth gradients, some edges and mild noise.
QImage photo(int w, int h, int seed) {
    QImage p(w, h, QImage::Format_RGB32);
    std::uint32_t s = 2463534242u + std::uint32_t(seed) * 7919u;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(p.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int n = int(s & 7) - 4;
            auto c = [n](int v) {
                v += n;
                return std::uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            const int r = (x * 255 / w + seed * 40) % 256, g = y * 255 / h;
            const int b = ((x / 64 + y / 64 + seed) % 2) ? 200 : 60;
            row[x] = 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    return p;
}

// The folder of photos; with camera = true every file also carries the camera's small copy
// in its EXIF segment (160 x 120, quality 85), as files straight from a camera do.
Folder makeFolder(bool camera) {
    Folder x;
    x.count = qEnvironmentVariableIntValue("TAV_BENCH_THUMB_FILES");
    if (x.count <= 0) x.count = 1000;
    x.photos = x.dir.filePath(QStringLiteral("DCIM"));
    x.cache = x.dir.filePath(QStringLiteral("work/thumb"));
    x.empty = x.dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(x.empty);
    QFile note(x.empty + QStringLiteral("/readme.txt"));
    if (note.open(QIODevice::WriteOnly)) note.write("not a photo\n");
    QDir().mkpath(x.photos);
    QDir().mkpath(x.cache);
    std::vector<QByteArray> variants;
    for (int v = 0; v < 6; ++v) {
        const QImage p = photo(4000, 3000, v);
        QByteArray b = tav::encodeJpeg(p, 90);
        if (camera) {
            const QImage small =
                p.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            b = tav::test::withExifThumbnail(b, tav::encodeJpeg(small, 85));
        }
        variants.push_back(b);
    }
    for (int i = 0; i < x.count; ++i) {
        const QString path = x.photos + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QChar('0'));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        const QByteArray& b = variants[size_t(i) % variants.size()];
        out.write(b);
        x.bytes += b.size();
        x.files << path;
    }
    ::sync();
    return x;
}

// Files without the camera's copy (as saved by most editing programs): every thumbnail is made
// from the photo itself, the work djpeg does.
Folder& folder() {
    static Folder f = makeFolder(false);
    return f;
}

Folder& cameraFolder() {
    static Folder f = makeFolder(true);
    return f;
}

// Drops the photos (and the cache files) from the page cache.
void evict(const QStringList& paths) {
    for (const QString& p : paths) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

void clearCache(const Folder& f) {
    QDir(f.cache).removeRecursively();
    QDir().mkpath(f.cache);
}

// CPU time of the calling thread, ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The application, timing every event the window's thread handles from its event loop: the
// longest one in CPU time is the program's own work in one turn (model updates, repaints),
// which the machine's load does not lengthen, unlike the timer's gaps.
class TimedApp : public QApplication {
  public:
    using QApplication::QApplication;
    bool measuring = false;
    double longestEventCpuMs = 0, longestEventWallMs = 0;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!measuring || depth > 0) return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer wall;
        wall.start();
        const double c0 = threadCpuMs();
        const bool r = QApplication::notify(receiver, event);
        const double c = threadCpuMs() - c0;
        longestEventCpuMs = std::max(longestEventCpuMs, c);
        longestEventWallMs = std::max(longestEventWallMs, wall.nsecsElapsed() / 1e6);
        --depth;
        return r;
    }

  private:
    int depth = 0;
};

TimedApp* timedApp = nullptr;

double longestStallMs = 0;
double secondVisitStallMs = 0;
double firstVisitCpuMs = 0, secondVisitCpuMs = 0;    // the window's thread, largest of the runs
double firstEventCpuMs = 0, secondEventCpuMs = 0;    // longest single event, CPU time
double firstEventWallMs = 0, secondEventWallMs = 0;  // and in wall time
double warmUpStallMs = 0;                            // the frame's first paint with items
double djpegStallMs = 0;
double idleStallMs = 0;

// The longest gap between ticks of a 1 ms timer on this thread while it runs its event loop.
struct StallMeter {
    QElapsedTimer tick;
    QTimer timer;
    double worst = 0;
    StallMeter() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double gap = tick.nsecsElapsed() / 1e6;
            if (gap > worst) worst = gap;
            tick.restart();
        });
    }
    void start() {
        tick.start();
        timer.start();
    }
    void stop() { timer.stop(); }
};

// The frame's host with an empty photo list: only the browser is exercised.
class BrowserOnlyHost : public tav::PhotoPickerHost {
  public:
    explicit BrowserOnlyHost(QString cache) : cache_(std::move(cache)) {}
    tav::UserFeedback& feedback() override { return feedback_; }
    int photoCount() const override { return 0; }
    tav::TThumbnailInfo photo(int) const override { return {}; }
    QString photoStorePath() const override { return cache_; }
    QString thumbCacheFolder() const override { return cache_; }
    bool addPhoto(const QString&) override { return false; }
    bool designInProgress() override { return false; }
    void deletePhoto(int) override {}

  private:
    QString cache_;
    tav::RecordingFeedback feedback_;
};

// One visit of the real frame: openFolder until every thumbnail is in the browser's model and
// the repaint that follows is done; returns seconds, sets the stall, the thread's CPU time and
// the CPU and wall time of its longest event (eventMs[0], eventMs[1]).
double visit(const Folder& f, double* stallMs, double* cpuMs, double eventMs[2]) {
    BrowserOnlyHost host(f.cache);
    tav::PhotoSelectFrame frame(host);
    frame.resize(1280, 760);
    // As the program's start-up does with the desktop folder, the frame first shows a folder
    // without photos (one text file): its first paint with items loads the browser's fonts,
    // which a process does once; that paint's stall is reported on its own.
    frame.openFolder(f.empty);
    while (frame.listingPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    {
        StallMeter first;
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        first.start();
        frame.show();
        settle.exec();
        first.stop();
        warmUpStallMs = std::max(warmUpStallMs, first.worst);
    }
    auto* browser = frame.findChild<QListView*>(QStringLiteral("ImgListView1"));
    QEventLoop loop;
    QObject::connect(browser->model(), &QAbstractItemModel::dataChanged, &loop, [&] {
        // Posted after the view's repaint request, so the clock stops once it is painted.
        if (frame.thumbnailsShown() == f.count)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    StallMeter stall;
    QElapsedTimer t;
    QTimer::singleShot(0, &loop, [&] {
        t.start();
        frame.openFolder(f.photos);
    });
    stall.start();
    const double cpu0 = threadCpuMs();
    timedApp->longestEventCpuMs = timedApp->longestEventWallMs = 0;
    timedApp->measuring = true;
    loop.exec();
    const double secs = t.nsecsElapsed() / 1e9;
    timedApp->measuring = false;
    *cpuMs = threadCpuMs() - cpu0;
    eventMs[0] = timedApp->longestEventCpuMs;
    eventMs[1] = timedApp->longestEventWallMs;
    stall.stop();
    frame.thumbnails().waitForIdle();  // the cache write ends the visit's work
    if (frame.thumbnailsShown() != f.count)
        std::fprintf(stderr, "shown %d of %d\n", frame.thumbnailsShown(), f.count);
    *stallMs = stall.worst;
    return secs;
}

void firstVisits(benchmark::State& state, const Folder& f) {
    for (auto _ : state) {
        clearCache(f);
        evict(f.files);
        double stall = 0, cpu = 0, event[2] = {};
        state.SetIterationTime(visit(f, &stall, &cpu, event));
        longestStallMs = std::max(longestStallMs, stall);
        firstVisitCpuMs = std::max(firstVisitCpuMs, cpu);
        firstEventCpuMs = std::max(firstEventCpuMs, event[0]);
        firstEventWallMs = std::max(firstEventWallMs, event[1]);
    }
}

void BM_FirstVisit(benchmark::State& state) {
    firstVisits(state, folder());
}
BENCHMARK(BM_FirstVisit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same on files straight from a camera, whose EXIF segment holds a small copy.
void BM_FirstVisitCamera(benchmark::State& state) {
    firstVisits(state, cameraFolder());
}
BENCHMARK(BM_FirstVisitCamera)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SecondVisit(benchmark::State& state) {
    const Folder& f = folder();
    clearCache(f);
    double stall = 0, cpu = 0, event[2] = {};
    visit(f, &stall, &cpu, event);  // fills the cache
    // A second visit reads the cache files, not the photos: both go out of the page cache, as
    // after a restart of the machine.
    QStringList cold = f.files;
    for (const QFileInfo& i : QDir(f.cache).entryInfoList(QDir::Files)) cold << i.filePath();
    for (auto _ : state) {
        evict(cold);
        state.SetIterationTime(visit(f, &stall, &cpu, event));
        secondVisitStallMs = std::max(secondVisitStallMs, stall);
        secondVisitCpuMs = std::max(secondVisitCpuMs, cpu);
        secondEventCpuMs = std::max(secondEventCpuMs, event[0]);
        secondEventWallMs = std::max(secondEventWallMs, event[1]);
    }
}
BENCHMARK(BM_SecondVisit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Listing the folder alone (names, kinds, sizes, times), which the browser does on a worker.
void BM_Listing(benchmark::State& state) {
    for (auto _ : state) {
        const auto items = tav::listPickerFolder(folder().photos);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond);

// djpeg -scale 1/8 over `files` with `jobs` processes at a time, this thread running its event
// loop meanwhile; returns seconds and sets the longest stall of this thread.
double djpeg(const QStringList& files, int jobs, double* stallMs = nullptr) {
    evict(files);
    QProcess p;
    p.setProgram(QStringLiteral("/usr/bin/xargs"));
    p.setArguments({"-0", "-P", QString::number(jobs), "-n", "1", "/usr/bin/djpeg", "-scale", "1/8",
                    "-outfile", "/dev/null"});
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    StallMeter stall;
    QElapsedTimer t;
    t.start();
    p.start();
    p.waitForStarted();
    p.write(files.join(QChar(0)).toLocal8Bit());
    p.closeWriteChannel();
    stall.start();
    loop.exec();
    stall.stop();
    const double secs = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0) std::fprintf(stderr, "djpeg run failed\n");
    if (stallMs) *stallMs = stall.worst;
    return secs;
}

// One core: the first 100 files (or all when fewer), one after another.
void BM_DjpegOneCore(benchmark::State& state) {
    const QStringList some = folder().files.mid(0, 100);
    for (auto _ : state) state.SetIterationTime(djpeg(some, 1));
    state.counters["files"] = double(some.size());
}
BENCHMARK(BM_DjpegOneCore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_DjpegAllCores(benchmark::State& state) {
    for (auto _ : state) {
        double stall = 0;
        state.SetIterationTime(djpeg(folder().files, QThread::idealThreadCount(), &stall));
        if (stall > djpegStallMs) djpegStallMs = stall;
    }
}
BENCHMARK(BM_DjpegAllCores)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The same timer on an idle event loop for two seconds: what the machine itself adds.
void BM_IdleLoop(benchmark::State& state) {
    for (auto _ : state) {
        StallMeter stall;
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        stall.start();
        loop.exec();
        if (stall.worst > idleStallMs) idleStallMs = stall.worst;
    }
}
BENCHMARK(BM_IdleLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    TimedApp app(argc, argv);
    timedApp = &app;
    benchmark::Initialize(&argc, argv);
    const Folder& f = folder();
    const int cores = QThread::idealThreadCount();
    std::printf("%d JPEGs of 4000 x 3000, %.0f MB, %d cores\n", f.count, f.bytes / 1e6, cores);
    tav::bench::RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double first = rep.ms["BM_FirstVisit/iterations:3/manual_time"];
    const double second = rep.ms["BM_SecondVisit/iterations:3/manual_time"];
    const double one = rep.ms["BM_DjpegOneCore/iterations:2/manual_time"];
    const double all = rep.ms["BM_DjpegAllCores/iterations:2/manual_time"];
    const int oneFiles = std::min(100, f.count);
    if (first > 0 && one > 0) {
        const double ours = f.count / (first / 1000);
        const double ref = cores * oneFiles / (one / 1000);
        std::printf(
            "first visit   %8.0f ms  %7.1f files/s   cores x djpeg 1/8 rate %7.1f files/s   "
            "ratio %.2f (goal >= 0.8)\n",
            first, ours, ref, ours / ref);
        if (all > 0)
            std::printf(
                "              djpeg 1/8 on %d cores at once: %8.0f ms, %7.1f files/s, ratio "
                "%.2f\n",
                cores, all, f.count / (all / 1000), ours / (f.count / (all / 1000)));
        // How far the machine itself is from the reference's assumption that every core
        // decodes as fast as one core does alone (shared caches, memory, clock, a virtual
        // machine's shared cores): what the same decoder reaches with every core decoding at once.
        if (all > 0)
            std::printf(
                "              djpeg itself on all cores: %.2f of cores x its one-core rate\n",
                (f.count / (all / 1000)) / ref);
    }
    const double camera = rep.ms["BM_FirstVisitCamera/iterations:3/manual_time"];
    if (camera > 0 && one > 0)
        std::printf(
            "first visit, camera files (EXIF copy): %8.0f ms  %7.1f files/s   ratio %.2f to the "
            "same "
            "cores x djpeg rate\n  (djpeg decodes the photo itself: the copy is less work, not a "
            "faster decoder)\n",
            camera, f.count / (camera / 1000),
            f.count / (camera / 1000) / (cores * oneFiles / (one / 1000)));
    if (second > 0)
        std::printf("second visit  %8.0f ms for %d files (goal < %d ms)\n", second, f.count,
                    f.count);
    std::printf(
        "longest stall of the window's thread: %.1f ms first visits, %.1f ms second visit "
        "(goal <= 16 ms);\n  the same timer while djpeg runs on all cores: %.1f ms, on an idle "
        "loop: %.1f ms\n",
        longestStallMs, secondVisitStallMs, djpegStallMs, idleStallMs);
    std::printf(
        "window thread CPU over a whole visit (its 1 ms timer included): %.1f ms first, "
        "%.1f ms second\n",
        firstVisitCpuMs, secondVisitCpuMs);
    std::printf(
        "longest single event on the window's thread: %.1f ms CPU (%.1f ms wall) first visits, "
        "%.1f ms CPU (%.1f ms wall) second visit;\n  the frame's first paint with items (fonts "
        "loaded once per process): %.1f ms stall\n",
        firstEventCpuMs, firstEventWallMs, secondEventCpuMs, secondEventWallMs, warmUpStallMs);
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    benchmark::Shutdown();
    return 0;
}
