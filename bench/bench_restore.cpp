// Start-up restore of a full book: the guarded restore of a work folder holding 17 page
// indexes with 16 photo items each (750 x 500 pictures, 296 x 197 thumbnails) and 150 photos
// in the photo store (640 x 480 JPEGs), as the first activation of the window runs it: the
// mark, every page loaded in turn, the photo list rebuilt from the store. The fixed pauses
// are left out (the recorded feedback does not sleep); the window, its navigator thumbnails
// and the process start are not in this figure.
//
//   Restore/fullBook       runGuardedRestore over TForm2::rebuildFromWorkFolder, new model
//   Restore/photoListOnly  its photo list part alone (infosLoad), which dominates
//   ReadEveryFile          the reference: every file of the work folder read once with
//                          read(2), as `cat` of all files would
//
// Both run on a warm page cache (the files were just written or read): the usual case of a
// restart after a crash of the program, not after a crash of the machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

#include "benchsupport.h"
#include "store/restoreguard.h"

using namespace tav;

namespace {

constexpr int kPhotosPerPage = 16;
constexpr int kStorePhotos = 150;

// A work folder as a crash leaves it after a whole book was made.
struct FullBook {
    QTemporaryDir dir;
    QString work;

    FullBook() : work(dir.path() + QStringLiteral("/tav_backup_editor")) {
        QDir().mkpath(work);
        RecordingFeedback fb;
        TForm2 f(fb, work);
        const QString sources = dir.path() + QStringLiteral("/photos");
        QDir().mkpath(sources);
        for (int i = 0; i < kStorePhotos; ++i) {
            const QString path = sources + QStringLiteral("/p%1.jpg").arg(i);
            bench::patternPicture(640, 480, i).save(path, "JPEG", 90);
            f.FileExtSub(path, 0);
        }
        bench::storePhotoBook(f, kPhotosPerPage);
    }
};

FullBook& book() {
    static FullBook b;
    return b;
}

void RestoreFullBook(benchmark::State& state) {
    FullBook& b = book();
    for (auto _ : state) {
        RecordingFeedback fb;
        TForm2 f(fb, b.work);
        const RestoreResult r =
            runGuardedRestore(b.work, [&f] { return f.rebuildFromWorkFolder(); });
        if (r.outcome != RestoreOutcome::Restored) state.SkipWithError("restore failed");
        benchmark::DoNotOptimize(f.photos().gaCount());
    }
}
BENCHMARK(RestoreFullBook)->Name("Restore/fullBook")->Unit(benchmark::kMillisecond)->Repetitions(3);

// The photo list part alone (it compresses every JPEG of the store again).
void RestorePhotoList(benchmark::State& state) {
    FullBook& b = book();
    for (auto _ : state) {
        RecordingFeedback fb;
        TForm2 f(fb, b.work);
        f.infosLoad();
        benchmark::DoNotOptimize(f.photos().gaCount());
    }
}
BENCHMARK(RestorePhotoList)
    ->Name("Restore/photoListOnly")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

void ReadEveryFile(benchmark::State& state) {
    FullBook& b = book();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        qint64 total = 0;
        QDirIterator it(b.work, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const int fd = ::open(QFile::encodeName(it.next()).constData(), O_RDONLY);
            if (fd < 0) continue;
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    book();  // made before any timing
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Repetitions are reported under one name; their median is reported apart.
    auto median = [&](const std::string& prefix) {
        for (const auto& [name, ms] : reporter.ms)
            if (name.rfind(prefix, 0) == 0 && name.find("_median") != std::string::npos) return ms;
        return 0.0;
    };
    const double restore = median("Restore/fullBook"), reference = median("ReadEveryFile");
    const double photos = median("Restore/photoListOnly");
    if (restore > 0 && reference > 0)
        std::printf(
            "\nmedians: restore of a full book %.1f ms (photo list alone %.1f ms), reading "
            "every file once %.1f ms: %.2f x reference (target for the whole start-up "
            "<= 2)\n",
            restore, photos, reference, restore / reference);
    return 0;
}
