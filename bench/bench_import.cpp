// Adding a 6000 x 4000 JPEG to the photo store (FileExtSub: 1/8 preview decode, half-size
// decode and quality-90 encode of the stored copy, thumbnail) against libjpeg-turbo's own
// tools doing the same work on the same file in the same run:
//   djpeg -scale 1/8 file > /dev/null; djpeg -scale 1/2 file | cjpeg -quality 90 > out
// Target: FileExtSub <= 1.2 x the tools.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "imaging/jpeg.h"

namespace {

QTemporaryDir* gDir = nullptr;
QString gSource;

// A photo-like picture: smooth gradients with fine texture, so the encoder has real work.
QImage photoTexture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = ((x * 2654435761u) ^ (y * 40503u)) >> 28;  // 0..15 of noise
            row[x] = qRgb((x / 24 + n) & 255, (y / 16 + 2 * n) & 255, ((x + y) / 40 + n) & 255);
        }
    }
    return img;
}

void setUp() {
    gDir = new QTemporaryDir;
    gSource = gDir->path() + QStringLiteral("/photo.jpg");
    if (!tav::saveJpeg(gSource, photoTexture(6000, 4000), 90)) {
        std::fprintf(stderr, "cannot write the test JPEG\n");
        std::exit(1);
    }
}

void BM_FileExtSub(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString work = gDir->path() + QStringLiteral("/work%1").arg(round++);
        QDir().mkpath(work);
        tav::RecordingFeedback fb;
        tav::TForm2 form(fb, work);
        state.ResumeTiming();
        if (!form.FileExtSub(gSource, 0)) state.SkipWithError("FileExtSub failed");
        state.PauseTiming();
        QDir(work).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_DjpegCjpegReference(benchmark::State& state) {
    const std::string src = gSource.toStdString();
    const std::string out = (gDir->path() + QStringLiteral("/ref.jpg")).toStdString();
    const std::string cmd = "djpeg -scale 1/8 '" + src + "' > /dev/null && djpeg -scale 1/2 '" +
                            src + "' | cjpeg -quality 90 > '" + out + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("djpeg/cjpeg failed");
}

BENCHMARK(BM_FileExtSub)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DjpegCjpegReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Console output plus the ratio of each figure to its reference.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    auto find = [&](const char* prefix) {
        for (const auto& [name, v] : t)
            if (name.rfind(prefix, 0) == 0) return v;
        return 0.0;
    };
    const double ours = find("BM_FileExtSub"), ref = find("BM_DjpegCjpegReference");
    if (ours > 0 && ref > 0)
        std::printf(
            "FileExtSub 6000x4000: %.1f ms, djpeg+cjpeg: %.1f ms, ratio %.2f (target <= 1.2)\n",
            ours, ref, ours / ref);
    delete gDir;
    return 0;
}
