// Page switch: PbfSave(kPageFolder) then PbfLoad(kPageFolder) of a spread with 16 photo items (750
// x 500 pictures, 296 x 197 thumbnails), against the same bytes written and read back as plain
// files with POSIX calls (32 bitmaps and tav.dat). The load ends with its removal pass, whose
// deleteItem writes the kind-2 undo snapshot of the page as well.
//
//   PageSwitch/steady       the page was loaded before and is unchanged: the usual case when
//                           the user moves between pages without changing their pictures
//   PageSwitch/newPictures  all 32 pictures are new in memory (as after dropping 16 photos),
//                           so the save must encode and write every one
//   PageSwitch/newPicturesBgr888  the same with the new pictures in Format_BGR888 (the format
//                           a load gives them), so encoding them is a row copy: the part of
//                           newPictures that is file writing rather than pixel conversion
//   PageSwitch/otherPage    a move between two such spreads, both unchanged: the save finds
//                           its files up to date, the load reads and decodes the other page
//   PlainRoundTrip          the reference: write the 33 files' bytes, read them back
//
// Target: PageSwitch <= 1.5 x PlainRoundTrip. The ratios are printed at the end, from the
// fastest of five repetitions of each (the figures are noisy on a shared machine). The
// reference is the fastest of three plain ways: truncating the old files (what QFile's
// WriteOnly does), removing them first, or overwriting them in place.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "imaging/bmp.h"
#include "store/itemfile.h"

using namespace tav;

namespace {

constexpr int kPhotos = 16;

using bench::patternPicture;

struct Spread {
    QTemporaryDir dir;
    RecordingFeedback fb;
    std::unique_ptr<TForm2> f;
    std::vector<QImage> pictures, thumbs;

    Spread() {
        const QString work = dir.path() + QStringLiteral("/tav_backup_editor");
        QDir().mkpath(work);
        f = std::make_unique<TForm2>(fb, work);
        f->book().currentPage = 3;
        for (int n = 1; n <= kPhotos; ++n) {
            f->list().items.push_back(bench::spreadPhotoItem(n));
            pictures.push_back(patternPicture(750, 500, n));
            thumbs.push_back(patternPicture(296, 197, n + 100));
        }
        fillCacheWithNewPictures();
    }
    // Every slot gets pixels no file holds yet (fresh copies of the pictures, the full-size
    // ones in the given format).
    void fillCacheWithNewPictures(QImage::Format format = QImage::Format_RGB32) {
        for (int n = 1; n <= kPhotos; ++n) {
            f->pages().cache.setPicture(n, format == QImage::Format_RGB32
                                               ? pictures[n - 1].copy()
                                               : pictures[n - 1].convertToFormat(format));
            f->pages().cache.setThumbnail(n, thumbs[n - 1].copy());
        }
    }
};

// How the reference writes: over the old file (truncating it), as a new file after removing
// the old one, or over the old bytes without truncating (same size every time).
enum class PlainWrite { truncate, fresh, overwrite };

bool writeWhole(const std::string& path, const QByteArray& bytes, PlainWrite mode) {
    if (mode == PlainWrite::fresh) ::unlink(path.c_str());
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == PlainWrite::truncate ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return false;
    const bool ok =
        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

bool readWhole(const std::string& path, std::vector<char>& buf) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    buf.resize(static_cast<size_t>(st.st_size));
    ok = ok && ::read(fd, buf.data(), buf.size()) == static_cast<ssize_t>(buf.size());
    ::close(fd);
    return ok;
}

void PageSwitchSteady(benchmark::State& state) {
    Spread s;
    if (!s.f->PbfSave(kPageFolder) || !s.f->PbfLoad(kPageFolder))
        state.SkipWithError("page store failed");
    for (auto _ : state) {
        bool ok = s.f->PbfSave(kPageFolder);
        ok = s.f->PbfLoad(kPageFolder) && ok;
        if (!ok || s.f->pages().cache.imageCount() != kPhotos)
            state.SkipWithError("page store failed");
    }
}

template <QImage::Format format>
void PageSwitchNewPictures(benchmark::State& state) {
    Spread s;
    if (!s.f->PbfSave(kPageFolder) || !s.f->PbfLoad(kPageFolder))
        state.SkipWithError("page store failed");
    for (auto _ : state) {
        state.PauseTiming();
        s.fillCacheWithNewPictures(format);
        state.ResumeTiming();
        bool ok = s.f->PbfSave(kPageFolder);
        ok = s.f->PbfLoad(kPageFolder) && ok;
        if (!ok || s.f->pages().cache.imageCount() != kPhotos)
            state.SkipWithError("page store failed");
    }
}

void PageSwitchOtherPage(benchmark::State& state) {
    Spread s;
    // Page 3 as built; page 4 with its own pictures.
    bool ok = s.f->PbfSave(kPageFolder);
    s.f->book().currentPage = 4;
    for (int n = 1; n <= kPhotos; ++n) {
        s.f->pages().cache.setPicture(n, patternPicture(750, 500, 50 + n));
        s.f->pages().cache.setThumbnail(n, patternPicture(296, 197, 150 + n));
    }
    ok = s.f->PbfSave(kPageFolder) && ok;
    if (!ok) state.SkipWithError("page store failed");
    for (auto _ : state) {
        ok = s.f->PbfSave(kPageFolder);
        s.f->book().currentPage = s.f->book().currentPage == 3 ? 4 : 3;
        ok = s.f->PbfLoad(kPageFolder) && ok;
        if (!ok || s.f->pages().cache.imageCount() != kPhotos)
            state.SkipWithError("page store failed");
    }
}

void PlainRoundTrip(benchmark::State& state) {
    const auto mode = static_cast<PlainWrite>(state.range(0));
    Spread s;
    const std::string folder =
        QFile::encodeName(s.f->workFolder() + QStringLiteral("/plain")).toStdString();
    ::mkdir(folder.c_str(), 0777);
    std::vector<std::pair<std::string, QByteArray>> files;
    for (int n = 1; n <= kPhotos; ++n) {
        files.emplace_back(folder + "/" + std::to_string(n) + ".bmp", encodeBmp(s.pictures[n - 1]));
        files.emplace_back(folder + "/t" + std::to_string(n) + ".bmp", encodeBmp(s.thumbs[n - 1]));
    }
    files.emplace_back(folder + "/tav.dat", encodeItemFile(s.f->list().items, s.f->list().High()));
    std::vector<char> buf;
    for (auto _ : state) {
        bool ok = true;
        for (const auto& [path, bytes] : files) ok = writeWhole(path, bytes, mode) && ok;
        for (const auto& [path, bytes] : files) {
            ok = readWhole(path, buf) && ok;
            benchmark::DoNotOptimize(buf.data());
        }
        if (!ok) state.SkipWithError("plain file I/O failed");
    }
}

BENCHMARK(PageSwitchSteady)
    ->Name("PageSwitch/steady")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(PageSwitchNewPictures<QImage::Format_RGB32>)
    ->Name("PageSwitch/newPictures")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(PageSwitchNewPictures<QImage::Format_BGR888>)
    ->Name("PageSwitch/newPicturesBgr888")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(PageSwitchOtherPage)
    ->Name("PageSwitch/otherPage")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(PlainRoundTrip)
    ->Name("PlainRoundTrip/truncate")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(PlainRoundTrip)
    ->Name("PlainRoundTrip/fresh")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(PlainRoundTrip)
    ->Name("PlainRoundTrip/overwrite")
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reference is the fastest of the plain ways to write and read the same bytes.
    const auto& t = reporter.timesMs;
    std::string refName;
    double ref = 0;
    for (const auto& [name, ms] : t)
        if (name.rfind("PlainRoundTrip", 0) == 0 && (ref == 0 || ms < ref)) {
            ref = ms;
            refName = name;
        }
    if (ref > 0) {
        std::printf(
            "\nreference %s: %.2f ms (33 files: %d bitmaps of 750x500 and 296x197, tav.dat)\n",
            refName.c_str(), ref, 2 * kPhotos);
        for (const char* name : {"PageSwitch/steady", "PageSwitch/otherPage",
                                 "PageSwitch/newPictures", "PageSwitch/newPicturesBgr888"}) {
            auto it = t.find(name);
            if (it == t.end()) continue;
            std::printf("%-29s %8.2f ms  = %.2f x reference (target <= 1.50)\n", name, it->second,
                        it->second / ref);
        }
    }
    benchmark::Shutdown();
    return 0;
}
