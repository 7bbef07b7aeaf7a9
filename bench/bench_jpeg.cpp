// Photo import against libjpeg-turbo's own tools on the same file, in the same run:
//   preview:  LoadJpegPreview (1/8 of 6000 x 4000)         vs  djpeg -scale 1/8
//   store:    LoadJpegFull (1/2) + saveJpeg q90 (3000x2000) vs  djpeg -scale 1/2 | cjpeg -quality
//   90
// with the two halves of the store step on their own (decode vs djpeg -scale 1/2 to a file,
// encode vs cjpeg -quality 90 of that PPM), and the smooth downscaleBitmap of a 3000 x 2000
// picture to 1480 and of a 750 x 500 preview to 600 against QImage::scaled with
// SmoothTransformation.
// The photo is synthetic: gradients plus noise, encoded at quality 90. The lines after the first
// two are micro-benchmarks: each isolates one step, none is a path a user waits for on its own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "benchsupport.h"
#include "imaging/downscale.h"
#include "imaging/jpeg.h"

namespace {

// Times the photo decode, encode and downscale routines and, in the same process run, a reference
// for each: djpeg and cjpeg started as child processes, or QImage::scaled. The encoded photo, its
// half-size PPM and a scratch output path sit in one temporary folder, which files() builds on its
// first call and every JPEG benchmark shares. The downscale benchmarks make their pictures in
// memory instead. main builds the files first, runs the benchmarks through a recording reporter,
// then looks up pairs of times by name and prints their ratios.
struct Files {
    QTemporaryDir dir;
    QString photo;  // 6000 x 4000 q90
    QString ppm;    // djpeg -scale 1/2 of it
    QString out;
};

QImage synthetic(int w, int h) {
    QImage p(w, h, QImage::Format_RGB32);
    // The xorshift state starts from a fixed non-zero seed on each call, so a given size yields
    // the same picture in every run. Zero would stay zero and give no noise.
    std::uint32_t s = 2463534242u;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(p.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // The low five bits give -16 to 15. The same n goes to all three channels of a pixel.
            const int n = int(s & 31) - 16;  // noise +-16
            // Clamping comes before the shifts below: a negative sum or one above 255 would spill
            // into the neighbouring channels. For example 250 + 12 becomes 255 and 3 - 16 becomes
            // 0.
            auto c = [n](int v) {
                return std::uint32_t(v + n < 0 ? 0 : (v + n > 255 ? 255 : v + n));
            };
            // Red rises from left to right and green from top to bottom, both staying within 0 to
            // 254. Blue steps once every 16 pixels along the diagonal and wraps to 0 where x + y
            // reaches 4096.
            const int r = x * 255 / w, g = y * 255 / h, b = ((x + y) / 16) % 256;
            row[x] = 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    return p;
}

Files& files() {
    // The static is initialised once, however often the library calls a benchmark function again
    // to settle its iteration count. The temporary folder therefore lasts until the program exits.
    static Files f = [] {
        Files x;
        x.photo = x.dir.filePath("photo.jpg");
        x.ppm = x.dir.filePath("half.ppm");
        x.out = x.dir.filePath("0_.jpg");
        if (!tav::saveJpeg(x.photo, synthetic(6000, 4000), 90))
            std::fprintf(stderr, "encode failed\n");
        // execute() waits for djpeg to end, so the PPM is finished before BM_CjpegQ90 reads it.
        QProcess::execute("/usr/bin/djpeg", {"-scale", "1/2", "-outfile", x.ppm, x.photo});
        return x;
    }();
    return f;
}

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // -1 turns off the default 30 second timeout. A program that cannot be started makes
    // waitForFinished return false, so it counts as a failure too.
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

void BM_OurPreview(benchmark::State& state) {
    // Fetched ahead of the loop, so that building the test files can't fall into the timed part.
    const QString path = files().photo;
    for (auto _ : state) {
        QImage img = tav::LoadJpegPreview(path);
        // 6000 / 8 = 750; another width would mean the decoder did a different amount of work than
        // djpeg -scale 1/8.
        if (img.width() != 750) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_OurPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DjpegScale8(benchmark::State& state) {
    const QString path = files().photo;
    for (auto _ : state)
        if (!run("/usr/bin/djpeg", {"-scale", "1/8", "-outfile", "/dev/null", path}))
            state.SkipWithError("djpeg failed");
}
// Wall time is needed here because djpeg works in a child process, whose CPU time is not counted
// as this thread's. UseRealTime also adds "/real_time" to the benchmark's name, which the lookup
// in main relies on.
BENCHMARK(BM_DjpegScale8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OurStore(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        QImage img = tav::LoadJpegFull(f.photo);
        // The width test (6000 / 2) comes first, so a failed decode is not passed on to the
        // encoder.
        if (img.width() != 3000 || !tav::saveJpeg(f.out, img, 90)) state.SkipWithError("failed");
    }
}
BENCHMARK(BM_OurStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DjpegCjpeg(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        QProcess d, c;
        // The pipe has to be set up before either process starts. djpeg gets no -outfile below, so
        // its PPM goes to standard output and from there into cjpeg.
        d.setStandardOutputProcess(&c);
        d.start("/usr/bin/djpeg", {"-scale", "1/2", f.photo});
        c.start("/usr/bin/cjpeg", {"-quality", "90", "-outfile", f.out});
        const bool ok = d.waitForFinished(-1) && c.waitForFinished(-1) && d.exitCode() == 0 &&
                        c.exitCode() == 0;
        if (!ok) state.SkipWithError("djpeg | cjpeg failed");
    }
}
BENCHMARK(BM_DjpegCjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OurHalfDecode(benchmark::State& state) {
    const QString path = files().photo;
    for (auto _ : state) {
        QImage img = tav::LoadJpegFull(path);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_OurHalfDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DjpegScale2(benchmark::State& state) {
    const QString path = files().photo;
    for (auto _ : state)
        if (!run("/usr/bin/djpeg", {"-scale", "1/2", "-outfile", "/dev/null", path}))
            state.SkipWithError("djpeg failed");
}
BENCHMARK(BM_DjpegScale2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OurEncode(benchmark::State& state) {
    const Files& f = files();
    // Decoded once outside the loop, leaving only the encoding and the file write to be timed.
    const QImage img = tav::LoadJpegFull(f.photo);
    for (auto _ : state)
        if (!tav::saveJpeg(f.out, img, 90)) state.SkipWithError("failed");
}
BENCHMARK(BM_OurEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CjpegQ90(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state)
        if (!run("/usr/bin/cjpeg", {"-quality", "90", "-outfile", f.out, f.ppm}))
            state.SkipWithError("cjpeg failed");
}
BENCHMARK(BM_CjpegQ90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OurDownscaleSmooth(benchmark::State& state) {
    const QImage src = synthetic(3000, 2000);
    for (auto _ : state) {
        // downscaleBitmap changes its argument, so each round starts again from the full-size
        // picture. The assignment shares the pixels and costs next to nothing.
        QImage img = src;
        tav::downscaleBitmap(img, 1480, false);
        if (img.width() != 1480) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_OurDownscaleSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtSmoothScaled(benchmark::State& state) {
    const QImage src = synthetic(3000, 2000);
    for (auto _ : state) {
        // 2000 * 1480 / 3000 = 986.67, cut to 986 to keep the proportions.
        QImage img = src.scaled(1480, 986, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_QtSmoothScaled)->Unit(benchmark::kMillisecond)->UseRealTime();

// Qt's smooth scaling spreads large images over its thread pool; the same on one thread.
void BM_QtSmoothScaledOneThread(benchmark::State& state) {
    const QImage src = synthetic(3000, 2000);
    // The limit applies to the whole process, so it is lifted again after the loop; otherwise the
    // Qt benchmarks that run later would be held to one thread as well.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (auto _ : state) {
        QImage img = src.scaled(1480, 986, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(img.constBits());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}
BENCHMARK(BM_QtSmoothScaledOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The import-sized case: a 1/8 preview of a 6000 x 4000 photo shrunk to 600 pixels.
void BM_OurDownscalePreviewSize(benchmark::State& state) {
    const QImage src = synthetic(750, 500);
    for (auto _ : state) {
        QImage img = src;
        tav::downscaleBitmap(img, 600, false);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_OurDownscalePreviewSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtSmoothPreviewSize(benchmark::State& state) {
    const QImage src = synthetic(750, 500);
    for (auto _ : state) {
        QImage img = src.scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_QtSmoothPreviewSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const Files& f = files();
    std::printf("test photo: 6000 x 4000, q90, %lld bytes\n", QFile(f.photo).size());
    tav::bench::RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto line = [&](const char* what, const char* ours, const char* ref, const char* refName,
                    double target) {
        // The key must match the registered name plus its suffix exactly. The times exist only
        // once RunSpecifiedBenchmarks has returned.
        const double a = rep.ms[std::string(ours) + "/real_time"];
        const double b = rep.ms[std::string(ref) + "/real_time"];
        // Without a positive time on both sides, as when a filter on the command line left one
        // out, the line is dropped and no division by zero occurs.
        if (a <= 0 || b <= 0) return;
        std::printf(
            "%-22s ours %8.2f ms   %-38s %8.2f ms   ratio %.2f%s\n", what, a, refName, b, a / b,
            target > 0 ? (a / b <= target ? "  (target <= 1.2 met)" : "  (target <= 1.2 MISSED)")
                       : "");
    };
    line("preview 1/8", "BM_OurPreview", "BM_DjpegScale8", "djpeg -scale 1/8", 1.2);
    line("store 1/2 + q90", "BM_OurStore", "BM_DjpegCjpeg", "djpeg -scale 1/2 | cjpeg -quality 90",
         1.2);
    line("micro: decode 1/2", "BM_OurHalfDecode", "BM_DjpegScale2", "djpeg -scale 1/2", 0);
    line("micro: encode q90", "BM_OurEncode", "BM_CjpegQ90", "cjpeg -quality 90 (PPM)", 0);
    line("micro: downscale 1480", "BM_OurDownscaleSmooth", "BM_QtSmoothScaled",
         "QImage::scaled smooth", 0);
    // Sets the time already recorded for our downscale against the one-thread reference; nothing
    // is run again.
    line("micro:  (Qt 1 thread)", "BM_OurDownscaleSmooth", "BM_QtSmoothScaledOneThread",
         "QImage::scaled smooth, 1 thread", 0);
    line("micro: downscale 600", "BM_OurDownscalePreviewSize", "BM_QtSmoothPreviewSize",
         "QImage::scaled smooth", 0);
    benchmark::Shutdown();
    return 0;
}
