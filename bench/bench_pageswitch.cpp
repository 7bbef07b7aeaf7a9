// Page switch as the user meets it: switchToPage from one spread to a different one (page
// indexes 3 <-> 4 of a book whose spreads hold 16 photo items each: pictures 750 x 500,
// thumbnails 296 x 197), the page left saved first, as a navigator click does. The page change
// empties the page image cache before it loads, so nothing of the next page is in memory; the
// files are in the system's page cache (warm), as they are for a page the user saved minutes
// ago. The load ends with its removal pass, whose deleteItem takes the undo snapshot.
//
//   PageSwitch/noEdit          the page left is unchanged
//   PageSwitch/moved3Items     three items of the page left were moved (its item file changes)
//   PageSwitch/replaced2Photos two photos of the page left were replaced (two pictures, their
//                              thumbnails and the item file change)
//
// Each is set against the plain file I/O of the same switch, in the same run, with POSIX calls
// (open, fstat, one read, close, each file into a buffer of its own that is kept from one switch
// to the next, as the page's pictures must all be in memory at the end and the previous page's
// memory serves the next; a write overwrites the file's bytes in
// place, the fastest plain way for a file of the same size, as truncating makes ext4 flush it):
//
//   Plain/read33               reading the next page's 33 files (32 bitmaps and tav.dat)
//   Plain/read33write1         the same plus writing the page left's tav.dat
//   Plain/read33write5         the same plus writing 2 pictures, 2 thumbnails and tav.dat
//
//   Plain/read33atOnce         the 33 reads spread over the processor's cores as the page load
//                              spreads them (the same task runner), for comparison
//   Plain/read33write5new      Plain/read33write5 with each of the 5 files written as a new file
//                              beside the old one that then takes its name (unlink, rename): the
//                              plain form of a replacement a kill cannot leave half written
//
// The page store's save is all or nothing: what changed is written as new files beside the old
// ones, noted in the folder's journal and moved onto their names once all are written (a few
// metadata calls per file and three for the journal; the undo snapshot the load takes of the
// next page is saved the same way). The in-place references do none of that, so the edited
// switches pay it against them; Plain/read33write5new shows what new files alone cost.
//
// Target: each switch <= 1.5 x its reference (plain I/O on one thread). The page load reads
// and decodes its bitmaps on all cores, so the comparison with Plain/read33atOnce is printed
// as well. Times are the fastest of five repetitions (the
// machine's other work only ever adds time).
//
// Micro-benchmarks (one step in isolation, not a user path; printed without a target):
//   micro/cacheHit             PbfSave + PbfLoad of the same page: every picture is taken back
//                              from memory, which no real page change gets
//   micro/encodeAll            PbfSave + PbfLoad of the same page with all 32 pictures new in
//                              memory: the save encodes and writes every one, the load is a
//                              cache hit
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "imaging/bmp.h"
#include "imaging/parallel.h"
#include "store/itemfile.h"

using namespace tav;

namespace {

constexpr int kPhotos = 16;

using bench::patternPicture;

struct Book {
    QTemporaryDir dir;
    RecordingFeedback fb;
    std::unique_ptr<TForm2> f;
    std::vector<QImage> pictures, thumbs;  // new pictures for replacing photos
    bool ok = true;

    Book() {
        const QString work = dir.path() + QStringLiteral("/tav_backup_editor");
        QDir().mkpath(work);
        f = std::make_unique<TForm2>(fb, work);
        for (int page : {3, 4}) {
            f->book().currentPage = page;
            f->list().items.resize(1);
            f->pages().cache.clear();
            for (int n = 1; n <= kPhotos; ++n) {
                f->list().items.push_back(bench::spreadPhotoItem(n));
                f->pages().cache.setPicture(n, patternPicture(750, 500, n + 10 * page));
                f->pages().cache.setThumbnail(n, patternPicture(296, 197, n + 10 * page + 100));
            }
            ok = f->PbfSave(kPageFolder) && ok;
        }
        ok = f->switchToPage(3, kSideKeep, TForm2::kDiscardPage) && ok;
        for (int n = 0; n < 2; ++n) {
            pictures.push_back(patternPicture(750, 500, 200 + n));
            thumbs.push_back(patternPicture(296, 197, 300 + n));
        }
    }
    int other() const { return f->book().currentPage == 3 ? 4 : 3; }
};

enum class Edit { none, move3, replace2 };

void PageSwitch(benchmark::State& state) {
    const auto edit = static_cast<Edit>(state.range(0));
    Book b;
    if (!b.ok) state.SkipWithError("set-up failed");
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++step;
        if (edit == Edit::move3) {
            for (int i = 1; i <= 3; ++i) b.f->list().items[i].centerX += (step % 2) ? 10 : -10;
        } else if (edit == Edit::replace2) {
            for (int n = 1; n <= 2; ++n) {
                b.f->pages().cache.setPicture(n, b.pictures[n - 1].copy());
                b.f->pages().cache.setThumbnail(n, b.thumbs[n - 1].copy());
            }
        }
        const int next = b.other();
        std::this_thread::sleep_for(bench::kIdle);  // switches come far apart
        state.ResumeTiming();
        const bool ok = b.f->switchToPage(next, kSideKeep, TForm2::kSavePage);
        if (!ok || b.f->pages().cache.imageCount() != kPhotos)
            state.SkipWithError("page switch failed");
    }
}

bool writeWhole(const std::string& path, const QByteArray& bytes, bool asNewFile = false) {
    if (asNewFile) {
        const std::string staged = path + ".new";
        return writeWhole(staged, bytes) && ::unlink(path.c_str()) == 0 &&
               ::rename(staged.c_str(), path.c_str()) == 0;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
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

// Reads one page folder's 33 files and writes `written` files of the other, alternating;
// with atOnce the reads are spread over the cores, with asNewFiles the writes make new files.
template <bool atOnce, bool asNewFiles = false>
void Plain(benchmark::State& state) {
    const int written = static_cast<int>(state.range(0));
    Book b;
    std::string folder[2];
    std::vector<std::pair<std::string, QByteArray>> files[2];
    for (int k = 0; k < 2; ++k) {
        folder[k] =
            QFile::encodeName(b.f->workFolder() + QStringLiteral("/plain%1").arg(k)).toStdString();
        ::mkdir(folder[k].c_str(), 0777);
        auto& fs = files[k];
        // tav.dat first, then the pictures in slot order, so the first `written` entries are
        // what an edit changes.
        fs.emplace_back(folder[k] + "/tav.dat",
                        encodeItemFile(b.f->list().items, b.f->list().High()));
        for (int n = 1; n <= kPhotos; ++n) {
            fs.emplace_back(folder[k] + "/" + std::to_string(n) + ".bmp",
                            encodeBmp(b.f->pages().cache.picture(n)));
            fs.emplace_back(folder[k] + "/t" + std::to_string(n) + ".bmp",
                            encodeBmp(b.f->pages().cache.thumbnail(n)));
        }
        for (const auto& [path, bytes] : fs) b.ok = writeWhole(path, bytes) && b.ok;
    }
    if (!b.ok) state.SkipWithError("set-up failed");
    std::vector<std::vector<char>> bufs(files[0].size());
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(bench::kIdle);  // as before the switch it stands for
        state.ResumeTiming();
        bool ok = true;
        for (int i = 0; i < written; ++i)
            ok = writeWhole(files[k][i].first, files[k][i].second, asNewFiles) && ok;
        k = 1 - k;
        if constexpr (atOnce) {
            std::atomic<bool> allRead{true};
            forEachIndex(static_cast<int>(files[k].size()), [&](int i) {
                const auto n = static_cast<std::size_t>(i);
                if (!readWhole(files[k][n].first, bufs[n])) allRead = false;
            });
            ok = allRead && ok;
        } else {
            for (std::size_t i = 0; i < files[k].size(); ++i) {
                ok = readWhole(files[k][i].first, bufs[i]) && ok;
                benchmark::DoNotOptimize(bufs[i].data());
            }
        }
        if (!ok) state.SkipWithError("plain file I/O failed");
    }
}

void MicroCacheHit(benchmark::State& state) {
    Book b;
    for (auto _ : state) {
        bool ok = b.f->PbfSave(kPageFolder);
        ok = b.f->PbfLoad(kPageFolder) && ok;
        if (!ok || b.f->pages().cache.imageCount() != kPhotos)
            state.SkipWithError("page store failed");
    }
}

void MicroEncodeAll(benchmark::State& state) {
    Book b;
    std::vector<QImage> pics, thumbs;
    for (int n = 1; n <= kPhotos; ++n) {
        pics.push_back(b.f->pages().cache.picture(n).convertToFormat(QImage::Format_RGB32));
        thumbs.push_back(b.f->pages().cache.thumbnail(n));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 1; n <= kPhotos; ++n) {
            b.f->pages().cache.setPicture(n, pics[n - 1].copy());
            b.f->pages().cache.setThumbnail(n, thumbs[n - 1].copy());
        }
        state.ResumeTiming();
        bool ok = b.f->PbfSave(kPageFolder);
        ok = b.f->PbfLoad(kPageFolder) && ok;
        if (!ok || b.f->pages().cache.imageCount() != kPhotos)
            state.SkipWithError("page store failed");
    }
}

void common(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(false);
}

BENCHMARK(PageSwitch)->Name("PageSwitch/noEdit")->Arg(0)->Apply(common);
BENCHMARK(Plain<false>)->Name("Plain/read33")->Arg(0)->Apply(common);
BENCHMARK(Plain<true>)->Name("Plain/read33atOnce")->Arg(0)->Apply(common);
BENCHMARK(PageSwitch)->Name("PageSwitch/moved3Items")->Arg(1)->Apply(common);
BENCHMARK(Plain<false>)->Name("Plain/read33write1")->Arg(1)->Apply(common);
BENCHMARK(PageSwitch)->Name("PageSwitch/replaced2Photos")->Arg(2)->Apply(common);
BENCHMARK(Plain<false>)->Name("Plain/read33write5")->Arg(5)->Apply(common);
BENCHMARK(Plain<false, true>)->Name("Plain/read33write5new")->Arg(5)->Apply(common);
BENCHMARK(MicroCacheHit)->Name("micro/cacheHit")->Apply(common);
BENCHMARK(MicroEncodeAll)->Name("micro/encodeAll")->Apply(common);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nUser path (warm page cache, cold page image cache), target <= 1.50:\n");
    reporter.printRatio("PageSwitch/noEdit/0", "Plain/read33/0");
    reporter.printRatio("PageSwitch/moved3Items/1", "Plain/read33write1/1");
    reporter.printRatio("PageSwitch/replaced2Photos/2", "Plain/read33write5/5");
    std::printf("against the same reads spread over the cores:\n");
    reporter.printRatio("PageSwitch/noEdit/0", "Plain/read33atOnce/0");
    std::printf("against writes that make new files:\n");
    reporter.printRatio("PageSwitch/replaced2Photos/2", "Plain/read33write5new/5");
    std::printf("micro: cache hit, not a user path (no target):\n");
    reporter.printRatio("micro/cacheHit", "Plain/read33/0");
    reporter.printRatio("micro/encodeAll", "Plain/read33/0");
    benchmark::Shutdown();
    return 0;
}
