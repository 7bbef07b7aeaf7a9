// Folder browser thumbnails on a folder of 12-megapixel JPEGs (4000 x 3000, quality 90, about
// the size of camera files), with the files evicted from the page cache before every timed
// run (posix_fadvise DONTNEED), as when a card or a folder is opened for the first time:
//   first visit:   listing + every thumbnail delivered to the receiving (event-loop) thread
//                  vs  cores x the rate of `djpeg -scale 1/8` on one core, on the same files
//                  (and, for reference, the same djpeg work run on all cores at once)
//   second visit:  the same from the thumbnail cache (goal under 1 s for 1,000 files)
//   stall:         the longest gap between ticks of a 1 ms timer on the receiving thread while
//                  the folder is listed (on a worker, as the browser does) and the thumbnails
//                  arrive (goal at most 16 ms), next to
//                  the same timer while djpeg runs on all cores and on an idle loop.
// The djpeg runs start one process per file (xargs), which costs about a millisecond each
// and so counts slightly against the reference. TAV_BENCH_THUMB_FILES sets the file count
// (default 1000, about 3 GB in a temporary folder).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "benchsupport.h"
#include "imaging/jpeg.h"
#include "picker/pickerrules.h"
#include "picker/thumbnailservice.h"

namespace {

struct Folder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tav-thumbs-XXXXXX")};
    QString photos, cache;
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

Folder& folder() {
    static Folder f = [] {
        Folder x;
        x.count = qEnvironmentVariableIntValue("TAV_BENCH_THUMB_FILES");
        if (x.count <= 0) x.count = 1000;
        x.photos = x.dir.filePath(QStringLiteral("DCIM"));
        x.cache = x.dir.filePath(QStringLiteral("work/thumb"));
        QDir().mkpath(x.photos);
        QDir().mkpath(x.cache);
        std::vector<QByteArray> variants;
        for (int v = 0; v < 6; ++v) variants.push_back(tav::encodeJpeg(photo(4000, 3000, v), 90));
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
    }();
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

void clearCache() {
    QDir(folder().cache).removeRecursively();
    QDir().mkpath(folder().cache);
}

double longestStallMs = 0;
double secondVisitStallMs = 0;
double firstVisitCpuMs = 0, secondVisitCpuMs = 0;  // receiving thread, largest of the runs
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

// CPU time of the calling thread, ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One visit: listing, then every thumbnail delivered; returns seconds, sets the stall.
double visit(double* stallMs, double* cpuMs) {
    Folder& f = folder();
    tav::ThumbnailService service(f.cache);
    int delivered = 0, failed = 0;
    QEventLoop loop;
    QObject::connect(&service, &tav::ThumbnailService::thumbnailReady,
                     [&](quint64, int, const QImage& img, bool bad) {
                         ++delivered;
                         if (bad || img.isNull()) ++failed;
                     });
    QObject::connect(&service, &tav::ThumbnailService::folderDone, &loop, &QEventLoop::quit);
    StallMeter stall;
    QElapsedTimer t;
    // As the browser does: the folder is listed on a worker, the listing handed to the
    // receiving thread, which starts the thumbnails.
    QTimer::singleShot(0, &loop, [&] {
        t.start();
        QThreadPool::globalInstance()->start([&] {
            auto items = tav::listPickerFolder(f.photos).value_or(std::vector<tav::PickerEntry>{});
            QMetaObject::invokeMethod(
                &service, [&service, &f, items] { service.setFolder(f.photos, items, 0); },
                Qt::QueuedConnection);
        });
    });
    stall.start();
    const double cpu0 = threadCpuMs();
    loop.exec();
    const double secs = t.nsecsElapsed() / 1e9;
    *cpuMs = threadCpuMs() - cpu0;
    stall.stop();
    service.waitForIdle();  // the cache write ends the visit's work
    if (delivered != f.count || failed != 0)
        std::fprintf(stderr, "delivered %d of %d, %d failed\n", delivered, f.count, failed);
    *stallMs = stall.worst;
    return secs;
}

void BM_FirstVisit(benchmark::State& state) {
    for (auto _ : state) {
        clearCache();
        evict(folder().files);
        double stall = 0, cpu = 0;
        state.SetIterationTime(visit(&stall, &cpu));
        if (stall > longestStallMs) longestStallMs = stall;
        if (cpu > firstVisitCpuMs) firstVisitCpuMs = cpu;
    }
}
BENCHMARK(BM_FirstVisit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_SecondVisit(benchmark::State& state) {
    clearCache();
    double stall = 0, cpu = 0;
    visit(&stall, &cpu);  // fills the cache
    for (auto _ : state) {
        evict(folder().files);
        state.SetIterationTime(visit(&stall, &cpu));
        if (stall > secondVisitStallMs) secondVisitStallMs = stall;
        if (cpu > secondVisitCpuMs) secondVisitCpuMs = cpu;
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const Folder& f = folder();
    const int cores = QThread::idealThreadCount();
    std::printf("%d JPEGs of 4000 x 3000, %.0f MB, %d cores\n", f.count, f.bytes / 1e6, cores);
    tav::bench::RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double first = rep.ms["BM_FirstVisit/iterations:2/manual_time"];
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
    }
    if (second > 0)
        std::printf("second visit  %8.0f ms for %d files (goal < %d ms)\n", second, f.count,
                    f.count);
    std::printf(
        "longest stall of the receiving thread: %.1f ms first visit, %.1f ms second visit "
        "(goal <= 16 ms);\n  the same timer while djpeg runs on all cores: %.1f ms, on an idle "
        "loop: %.1f ms\n",
        longestStallMs, secondVisitStallMs, djpegStallMs, idleStallMs);
    std::printf(
        "receiving thread CPU over a whole visit (its 1 ms timer included): %.1f ms first, "
        "%.1f ms second\n",
        firstVisitCpuMs, secondVisitCpuMs);
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    benchmark::Shutdown();
    return 0;
}
