// The photo strip DG with the largest photo list (150 photos, thumbnails of 296 x 197 in the
// photo store as "t<i>_.bmp"), in a strip 8 rows high.
//
//   PhotoStrip/firstShow      refreshPhotoStrip and the first paint: the 8 visible cells read
//                             and scale their thumbnail files
//   VisibleFilesReference     the reference: the same 8 files read, decoded and scaled
//   PhotoStrip/repaint        a paint of the 8 cells with their pictures already read
//   PhotoStrip/scrollThrough  refreshPhotoStrip, then one paint at every eighth top row down
//                             to the end: every thumbnail read once
//   AllFilesReference         the reference: the 150 files read, decoded and scaled
//
// The files sit in the system's page cache (warm). Ratios from the fastest repetition.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "benchsupport.h"
#include "imaging/bmp.h"
#include "navigator/navigatorlayout.h"
#include "navigator/photostrip.h"

using namespace tav;

namespace {

constexpr int kPhotoCount = 150;
constexpr int kVisibleRows = 8;

struct StripHost : PhotoStripHost {
    QTemporaryDir dir;
    TInfos photos;
    StripHost() {
        for (int i = 0; i < kPhotoCount; ++i) {
            photos.push_back({QStringLiteral("写真"), false, 1500, 1000});
            writeBmpFile(dir.filePath(QStringLiteral("t%1_.bmp").arg(i)),
                         bench::patternPicture(296, 197, i));
        }
    }
    int photoCount() const override { return int(photos.size()); }
    TThumbnailInfo photoEntry(int i) const override { return photos[size_t(i)]; }
    QString photoStoreFolder() const override { return dir.path(); }
    void photoStripClicked() override {}
    void placePhoto(int) override {}
};

struct Strip {
    StripHost host;
    PhotoStrip strip{host};
    Strip() {
        strip.resize(strip.width(), kVisibleRows * kPhotoStripRowHeight + 2 * strip.frameWidth());
        strip.show();
    }
};

std::unique_ptr<Strip> theStrip;  // destroyed in main before the application object
Strip& strip() {
    if (!theStrip) theStrip = std::make_unique<Strip>();
    return *theStrip;
}

// What a cell does with its file: read, decode, scale to the picture rectangle.
void readAndScale(const QString& folder, int i) {
    const CellRect pic =
        photoCellPictureRect({0, 0, kPhotoStripColumnWidth, kPhotoStripRowHeight}, 1500, 1000);
    const QImage image = readBmpFile(photoThumbnailPath(folder, i))
                             .scaled(pic.x1 - pic.x0, pic.y1 - pic.y0, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    benchmark::DoNotOptimize(image.constBits());
}

void FirstShow(benchmark::State& state) {
    Strip& s = strip();
    for (auto _ : state) {
        s.strip.setTopRow(0);
        s.strip.refreshPhotoStrip();
        benchmark::DoNotOptimize(s.strip.viewport()->grab());
    }
}

void Refresh(benchmark::State& state) {
    Strip& s = strip();
    for (auto _ : state) s.strip.refreshPhotoStrip();
}

void Repaint(benchmark::State& state) {
    Strip& s = strip();
    s.strip.setTopRow(0);
    s.strip.refreshPhotoStrip();
    benchmark::DoNotOptimize(s.strip.viewport()->grab());
    for (auto _ : state) benchmark::DoNotOptimize(s.strip.viewport()->grab());
}

void ScrollThrough(benchmark::State& state) {
    Strip& s = strip();
    for (auto _ : state) {
        s.strip.setTopRow(0);
        s.strip.refreshPhotoStrip();
        for (int top = 0; top < kPhotoCount; top += kVisibleRows) {
            s.strip.setTopRow(top);
            benchmark::DoNotOptimize(s.strip.viewport()->grab());
        }
    }
}

void FilesReference(benchmark::State& state) {
    Strip& s = strip();
    const int count = int(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < count; ++i) readAndScale(s.host.dir.path(), i);
}

BENCHMARK(FirstShow)->Name("PhotoStrip/firstShow")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(FilesReference)
    ->Name("VisibleFilesReference")
    ->Arg(kVisibleRows)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(Refresh)->Name("PhotoStrip/refresh")->Unit(benchmark::kMillisecond);
BENCHMARK(Repaint)->Name("PhotoStrip/repaint")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(ScrollThrough)
    ->Name("PhotoStrip/scrollThrough")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
BENCHMARK(FilesReference)
    ->Name("AllFilesReference")
    ->Arg(kPhotoCount)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    theStrip.reset();
    std::printf("\n");
    reporter.printRatio("PhotoStrip/firstShow", "VisibleFilesReference/8");
    reporter.printRatio("PhotoStrip/scrollThrough", "AllFilesReference/150");
    benchmark::Shutdown();
    return 0;
}
