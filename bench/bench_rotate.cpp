// RotateBitmap of a 3000 x 2000 24-bit picture by 30 degrees with grow on, against a plain
// deep copy of the same pixels and against writing a picture of the result's size, measured in
// the same run. RotateBitmapInto turning into the previous result's memory is set against
// writing every byte of an already allocated (warm) buffer of the result's size (target <=
// 1.2x).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "benchsupport.h"
#include "imaging/rotatebitmap.h"

namespace {

const QImage& picture() {
    static const QImage img = [] {
        QImage p(3000, 2000, QImage::Format_RGB888);
        std::uint32_t s = 12345;
        for (int y = 0; y < p.height(); ++y) {
            uchar* row = p.scanLine(y);
            for (int x = 0; x < p.width() * 3; ++x) {
                s = s * 1664525u + 1013904223u;
                row[x] = uchar((x / 3 + y) / 20 + (s >> 27));
            }
        }
        return p;
    }();
    return img;
}

void BM_RotateBitmap30Grow(benchmark::State& state) {
    const QImage& src = picture();
    for (auto _ : state) {
        QImage r = tav::RotateBitmap(src, 300, false, true);
        benchmark::DoNotOptimize(r.constBits());
    }
}
BENCHMARK(BM_RotateBitmap30Grow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCopy(benchmark::State& state) {
    const QImage& src = picture();
    for (auto _ : state) {
        QImage r = src.copy();
        benchmark::DoNotOptimize(r.constBits());
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any routine that returns a new picture of the result's size: allocating the
// 3599 x 3232 24-bit result and writing every byte once.
void BM_WriteResultSize(benchmark::State& state) {
    for (auto _ : state) {
        QImage r(3599, 3232, QImage::Format_RGB888);
        r.fill(Qt::white);
        benchmark::DoNotOptimize(r.constBits());
    }
}
BENCHMARK(BM_WriteResultSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RotateBitmapIntoReused(benchmark::State& state) {
    const QImage& src = picture();
    QImage r;
    tav::RotateBitmapInto(src, 300, false, true, r);
    for (auto _ : state) {
        tav::RotateBitmapInto(src, 300, false, true, r);
        benchmark::DoNotOptimize(r.constBits());
    }
}
BENCHMARK(BM_RotateBitmapIntoReused)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing every byte of a 3599 x 3232 24-bit picture that is already allocated and faulted in.
void BM_WriteWarmResultSize(benchmark::State& state) {
    QImage r(3599, 3232, QImage::Format_RGB888);
    r.fill(Qt::black);
    for (auto _ : state) {
        r.fill(Qt::white);
        benchmark::DoNotOptimize(r.constBits());
    }
}
BENCHMARK(BM_WriteWarmResultSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    picture();
    tav::bench::RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double rot = rep.ms["BM_RotateBitmap30Grow/real_time"];
    const double copy = rep.ms["BM_PlainCopy/real_time"];
    const double floor = rep.ms["BM_WriteResultSize/real_time"];
    if (rot > 0 && copy > 0 && floor > 0) {
        std::printf("RotateBitmap 3000x2000 24-bit, 30 deg, grow (3599x3232 result): %.2f ms\n",
                    rot);
        std::printf("  plain copy of the source (3000x2000):        %.2f ms   ratio %.1fx\n", copy,
                    rot / copy);
        std::printf("  new 3599x3232 picture, every byte written:   %.2f ms   ratio %.1fx\n", floor,
                    rot / floor);
    }
    const double into = rep.ms["BM_RotateBitmapIntoReused/real_time"];
    const double warm = rep.ms["BM_WriteWarmResultSize/real_time"];
    if (into > 0 && warm > 0)
        std::printf(
            "RotateBitmapInto, result memory reused: %.2f ms vs writing a warm 3599x3232 "
            "buffer %.2f ms: ratio %.2fx (target <= 1.2)\n",
            into, warm, into / warm);
    benchmark::Shutdown();
    return 0;
}
