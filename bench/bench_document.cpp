// Saving and opening a full book (17 page folders with 16 pictures of 750 x 500 and their
// 296 x 197 thumbnails each, 150 photos in the photo store) against copying the same bytes
// with cp in the same run. The save flushes the document to disk before it returns, so its
// reference is cp followed by sync. Targets: <= 1.3 x cp each way for the file step alone;
// the whole open as the user meets it (pages and photo list included) <= 3 x cp of the
// document; peak memory of a save or an open no more than the largest single file + 32 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "benchsupport.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "render/pagerenderer.h"
#include "store/itemfile.h"

namespace {

QTemporaryDir* gDir = nullptr;
QString gWork, gDoc, gOpenWork, gCopy;
qint64 gBookBytes = 0, gLargestFile = 0;

QImage texture(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x + seed) & 255, (y * 3 + seed) & 255, ((x ^ y) + seed) & 255);
    }
    return img;
}

bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

std::string q(const QString& s) {
    std::string quoted(1, '\'');
    quoted += s.toStdString();
    quoted += '\'';
    return quoted;
}

void setUp() {
    gDir = new QTemporaryDir;
    gWork = gDir->path() + QStringLiteral("/tav_backup_editor");
    gOpenWork = gDir->path() + QStringLiteral("/open/tav_backup_editor");
    gDoc = gDir->path() + QStringLiteral("/book.tvx");
    gCopy = gDir->path() + QStringLiteral("/copy");
    const QByteArray picture = tav::encodeBmp(texture(750, 500, 1));
    const QByteArray thumb = tav::encodeBmp(texture(296, 197, 2));
    std::vector<tav::TItemStatus> items(1);
    for (int n = 1; n <= 16; ++n) {
        tav::TItemStatus it;
        it.kind = tav::kPhoto;
        it.centerX = n * 40;
        it.width = 700;
        it.height = 466;
        it.imageNo = n;
        it.photoNo = n;
        it.text = QStringLiteral("写真%1").arg(n + 1);
        items.push_back(it);
    }
    for (int p = 0; p < tav::kPageIndexCount; ++p) {
        const QString folder = gWork + QLatin1Char('/') + QString::number(p);
        QDir().mkpath(folder);
        tav::writeItemFile(folder + QStringLiteral("/tav.dat"), items, 16);
        for (int n = 1; n <= 16; ++n) {
            put(folder + QStringLiteral("/%1.bmp").arg(n), picture);
            put(folder + QStringLiteral("/t%1.bmp").arg(n), thumb);
        }
    }
    const QByteArray photo = tav::encodeJpeg(texture(1500, 1000, 3), 90);
    for (int i = 0; i < 150; ++i) {
        put(gWork + QStringLiteral("/img/%1_.jpg").arg(i), photo);
        put(gWork + QStringLiteral("/img/t%1_.bmp").arg(i), thumb);
    }
    for (int i = 0; i < 20; ++i)
        put(gWork + QStringLiteral("/thumb/c%1").arg(i), QByteArray(4096, char(i)));
    QDirIterator it(gWork, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        gBookBytes += it.fileInfo().size();
        gLargestFile = std::max(gLargestFile, it.fileInfo().size());
    }
    tav::RecordingFeedback fb;
    tav::TForm2 form(fb, gWork);
    if (form.writeDocument(gDoc) != 0) {
        std::fprintf(stderr, "cannot write the document\n");
        std::exit(1);
    }
}

// Drops a file's pages from the system's page cache (they are clean after the sync in clean()).
void dropFromPageCache(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void clean(const QString& folder) {
    QDir(folder).removeRecursively();
    ::sync();  // start every round without dirty pages of the previous one
}

void BM_SaveDocument(benchmark::State& state) {
    tav::RecordingFeedback fb;
    tav::TForm2 form(fb, gWork);
    const QString doc = gDir->path() + QStringLiteral("/saved.tvx");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(doc);
        ::sync();
        state.ResumeTiming();
        if (form.writeDocument(doc) != 0) state.SkipWithError("writeDocument failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(doc).size());
}

void BM_CpAndSyncReference(benchmark::State& state) {
    const std::string cmd = "cp -r " + q(gWork) + " " + q(gCopy) + " && sync";
    for (auto _ : state) {
        state.PauseTiming();
        clean(gCopy);
        state.ResumeTiming();
        run(cmd);
    }
    state.SetBytesProcessed(state.iterations() * gBookBytes);
}

void BM_OpenDocument(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        clean(gOpenWork);
        QDir().mkpath(gOpenWork);
        tav::RecordingFeedback fb;
        tav::TForm2 form(fb, gOpenWork);
        state.ResumeTiming();
        if (form.readDocument(gDoc) != 0) state.SkipWithError("readDocument failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(gDoc).size());
}

void BM_CpFolderReference(benchmark::State& state) {
    const std::string cmd = "cp -r " + q(gWork) + " " + q(gCopy);
    for (auto _ : state) {
        state.PauseTiming();
        clean(gCopy);
        state.ResumeTiming();
        run(cmd);
    }
    state.SetBytesProcessed(state.iterations() * gBookBytes);
}

void BM_CpDocumentReference(benchmark::State& state) {
    const QString copy = gDir->path() + QStringLiteral("/copy.tvx");
    const std::string cmd = "cp " + q(gDoc) + " " + q(copy);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        ::sync();
        state.ResumeTiming();
        run(cmd);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(gDoc).size());
}

BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpAndSyncReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpFolderReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpDocumentReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Median times (ms) of op and ref measured in alternation over the rounds, each after its
// preparation (not timed), so that a change of machine load hits both alike.
template <typename Prep, typename Op, typename RefPrep, typename Ref>
std::pair<double, double> interleavedMedians(int rounds, Prep prep, Op op, RefPrep refPrep,
                                             Ref ref) {
    std::vector<double> a, b;
    auto timed = [](auto f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    for (int r = 0; r < rounds; ++r) {
        prep();
        a.push_back(timed(op));
        refPrep();
        b.push_back(timed(ref));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// Runs this program again as "--measure save|open WORK DOC" and reads the bytes it reports.
double measureInChild(const char* what, const QString& work, const QString& doc) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    const std::string cmd = std::string(self) + " --measure " + what + " " + q(work) + " " + q(doc);
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    double bytes = -1;
    if (std::fscanf(p, "%lf", &bytes) != 1) bytes = -1;
    ::pclose(p);
    return bytes;
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    double find(const char* prefix) const {
        for (const auto& [name, v] : times)
            if (name.rfind(prefix, 0) == 0) return v;
        return 0.0;
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--measure") {
        tav::RecordingFeedback fb;
        tav::TForm2 form(fb, QString::fromLocal8Bit(argv[3]));
        const QString doc = QString::fromLocal8Bit(argv[4]);
        const bool save = std::string(argv[2]) == "save";
        const qint64 added = tav::bench::peakIncrease(
            [&] { save ? form.writeDocument(doc) : form.readDocument(doc); });
        std::printf("%lld\n", static_cast<long long>(added));
        return 0;
    }
    QGuiApplication app(argc, argv);  // the first page is drawn with its fonts
    benchmark::Initialize(&argc, argv);
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("book: %.1f MB in the work folder, document %.1f MB, largest file %.2f MB\n",
                gBookBytes / 1e6, QFileInfo(gDoc).size() / 1e6, gLargestFile / 1e6);
    auto report = [](const char* what, const char* refName, std::pair<double, double> m,
                     double target = 1.3) {
        std::printf(
            "%s %.0f ms vs %s %.0f ms (medians of 7 alternating rounds): ratio %.2f (target <= "
            "%.1f)\n",
            what, m.first, refName, m.second, m.second > 0 ? m.first / m.second : 0.0, target);
    };
    {
        tav::RecordingFeedback fb;
        tav::TForm2 form(fb, gWork);
        const QString doc = gDir->path() + QStringLiteral("/saved.tvx");
        const std::string cmd = "cp -r " + q(gWork) + " " + q(gCopy) + " && sync";
        report("save (with fsync)", "cp -r + sync",
               interleavedMedians(
                   7,
                   [&] {
                       QFile::remove(doc);
                       ::sync();
                   },
                   [&] { form.writeDocument(doc); }, [&] { clean(gCopy); }, [&] { run(cmd); }));
    }
    {
        const std::string cmd = "cp -r " + q(gWork) + " " + q(gCopy);
        std::unique_ptr<tav::TForm2> form;
        tav::RecordingFeedback fb;
        report("open, unpacking step only", "cp -r",
               interleavedMedians(
                   7,
                   [&] {
                       clean(gOpenWork);
                       QDir().mkpath(gOpenWork);
                       form = std::make_unique<tav::TForm2>(fb, gOpenWork);
                   },
                   [&] { form->readDocument(gDoc); }, [&] { clean(gCopy); }, [&] { run(cmd); }));
    }

    {
        // What the user waits for: the whole open (unpacking, every page loaded in turn as the
        // navigator does, page 0 left loaded, the photo list rebuilt from the photo store) and
        // the first page drawn on a 1280 x 800 screen, against copying the document file. The
        // document is dropped from the page cache before each side (posix_fadvise DONTNEED
        // after a sync), as a file opened for the first time in a while is read from disk.
        const QString copy = gDir->path() + QStringLiteral("/copy.tvx");
        const std::string cmd = "cp " + q(gDoc) + " " + q(copy);
        std::unique_ptr<tav::TForm2> form;
        tav::RecordingFeedback fb;
        report("whole open (150 photos)", "cp of the document",
               interleavedMedians(
                   7,
                   [&] {
                       form.reset();
                       clean(gOpenWork);
                       QDir().mkpath(gOpenWork);
                       form = std::make_unique<tav::TForm2>(fb, gOpenWork);
                       form->view().canvasWidth = 1280;
                       form->view().canvasHeight = 800;
                       dropFromPageCache(gDoc);
                   },
                   [&] {
                       form->openDocument(gDoc);
                       tav::PageRenderer r(*form);
                       QImage screen;
                       r.MPaint(tav::RenderTarget::screen(screen));
                   },
                   [&] {
                       QFile::remove(copy);
                       ::sync();
                       dropFromPageCache(gDoc);
                   },
                   [&] { run(cmd); }),
               3.0);
    }

    // Memory, measured in fresh processes (so no memory freed earlier in this one is reused).
    const QString doc = gDir->path() + QStringLiteral("/mem.tvx");
    clean(gOpenWork);
    QDir().mkpath(gOpenWork);
    const double saveMem = measureInChild("save", gWork, doc);
    const double openMem = measureInChild("open", gOpenWork, gDoc);
    const double limit = (gLargestFile + 32.0 * 1024 * 1024) / 1e6;
    std::printf(
        "peak memory added: save %.2f MB, open %.2f MB (limit: largest file + 32 MiB = %.2f MB)\n",
        saveMem / 1e6, openMem / 1e6, limit);
    delete gDir;
    return 0;
}
