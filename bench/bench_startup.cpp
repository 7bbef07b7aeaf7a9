// Start-up of the real program on a work folder left by a crash after a whole book was made:
// 17 page indexes with 16 photos each and 150 photos in the photo store (1600 x 1200 JPEGs),
// made by the program's own core code (photos added as the picker adds them, placed as a drop
// from the photo strip places them, every page saved by the page change).
//
//   Startup/toInteractive  tav-editor (offscreen) from the spawn to the moment it reports that
//                          it is interactive (first activation done: the restore run page by
//                          page from the event loop, the navigator's thumbnails drawn from the
//                          pages as they were loaded, the photo screen shown, the event loop
//                          idle; TAV_READY_REPORT), less the fixed pauses it slept (the 1000 ms
//                          of FormCreate, the 10 ms of the screen switch); it then ends at once
//                          (TAV_EXIT_WHEN_READY) and leaves the work folder as it was
//   CatEveryFile           the reference: one `cat` of every file of the work folder, output
//                          to /dev/null
//
// Page cache: before every run of either side each file of the work folder is flushed and
// dropped from the page cache (fdatasync + posix_fadvise DONTNEED), so both read the work
// folder cold; the program's own binary and libraries stay cached (a restart after a crash
// finds them so). With --drop-caches (root only) the whole page cache is dropped instead,
// libraries included, for both sides.
//
// Afterwards seven more starts run with the stall probe (TAV_STALL_PROBE), the first of them
// with a script of page changes through the navigator's page change on the design screen
// (TAV_TEST_SCRIPT): they print the median and the worst of the starts' longest stalls of the
// user-interface thread during the start-up (from the event loop's start to the interactive
// window), and the one start's longest stall during each page change, fixed pauses excluded,
// and once more for a navigator rebuild as a book type change runs it (every page loaded
// again). TAV_BENCH_STALL_STARTS=N runs N starts instead of seven.
//
// The program is looked for beside this one's build folder (../src/app/tav-editor) or named by
// TAV_EDITOR.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "tavdef.h"

extern char** environ;

using namespace tav;

namespace {

constexpr int kPhotosPerPage = 16;
constexpr int kStorePhotos = 150;
constexpr int kStallStarts = 7;  // starts whose longest stall is taken for its median
bool g_dropAll = false;
std::vector<double> g_phases[3];  // ms per timed start: to main, window made, restore

using bench::medianOf;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The work folder of a crashed session, below a private work base, with private home and
// runtime folders for the program.
struct CrashedBook {
    // TAV_BENCH_KEEP=DIR: the book is made in DIR and kept there, to profile a start by hand
    // (TAV_WORK_BASE=DIR/base).
    QTemporaryDir tmp;
    QString root, base, work;

    CrashedBook()
        : root(qEnvironmentVariableIsEmpty("TAV_BENCH_KEEP")
                   ? tmp.path()
                   : qEnvironmentVariable("TAV_BENCH_KEEP")),
          base(root + QStringLiteral("/base")),
          work(base + QStringLiteral("/tav_backup_editor")) {
        QDir().mkpath(work);
        for (const char* sub : {"/home", "/run"}) QDir().mkpath(root + QLatin1String(sub));
        QFile::setPermissions(root + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RecordingFeedback fb;
        TForm2 f(fb, work);
        f.view().canvasWidth = 1280;
        f.view().canvasHeight = 800;
        const QString sources = root + QStringLiteral("/photos");
        QDir().mkpath(sources);
        for (int i = 0; i < kStorePhotos; ++i) {
            const QString path =
                sources + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            bench::patternPicture(1600, 1200, i).save(path, "JPEG", 90);
            f.FileExtSub(path, 0);
        }
        for (int page = 0; page < kPageIndexCount; ++page) {
            if (page > 0) f.switchToPage(page, kSideAuto);
            for (int n = 0; n < kPhotosPerPage; ++n) {
                f.photos().photoStripRow = (page * kPhotosPerPage + n) % kStorePhotos;
                f.addImg(100 + (n % 8) * 140, 150 + (n / 8) * 300);
            }
        }
        f.PbfSave(kPageFolder);
    }

    QStringList files() const {
        QStringList out;
        QDirIterator it(work, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        out.sort();
        return out;
    }

    // Every file of the work folder out of the page cache (or the whole cache).
    void evict() const {
        if (g_dropAll) {
            ::sync();
            QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
            if (drop.open(QIODevice::WriteOnly)) drop.write("3\n");
            return;
        }
        for (const QString& path : files()) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

    std::vector<std::string> environment(bool stall, const QString& script) const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("TAV_", 0) == 0 || v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 ||
                v.rfind("QT_QPA_PLATFORM=", 0) == 0)
                continue;
            env.push_back(v);
        }
        const std::string d = QFile::encodeName(root).toStdString();
        env.push_back("TAV_WORK_BASE=" + QFile::encodeName(base).toStdString());
        env.push_back("HOME=" + d + "/home");
        env.push_back("XDG_RUNTIME_DIR=" + d + "/run");
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("TAV_READY_REPORT=1");
        env.push_back("TAV_EXIT_WHEN_READY=1");
        if (stall) env.push_back("TAV_STALL_PROBE=1");
        if (!script.isEmpty())
            env.push_back("TAV_TEST_SCRIPT=" + QFile::encodeName(script).toStdString());
        return env;
    }
};

CrashedBook& book() {
    static CrashedBook b;
    return b;
}

QString editorPath() {
    const QString named = qEnvironmentVariable("TAV_EDITOR");
    if (!named.isEmpty()) return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/tav-editor");
}

// Runs argv with env; returns its stdout and sets *spawnNs to the moment before the spawn.
QByteArray runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      bool keepOutput, qint64* spawnNs, int* status) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOutput) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // The offscreen platform's notes on window hints are not what is measured.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    *spawnNs = nowNs();
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    QByteArray output;
    if (rc == 0) {
        char buf[4096];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, n);
        ::waitpid(pid, status, 0);
    }
    ::close(out[0]);
    return output;
}

struct ReadyLine {
    qint64 tNs = 0, mainNs = 0, loopNs = 0, pausedNs = 0;
    double stallMs = -1;
    bool ok = false;
};

ReadyLine parseReady(const QByteArray& output) {
    static const QRegularExpression re(
        QStringLiteral("tav-ready t_ns=(\\d+) main_ns=(\\d+) loop_ns=(\\d+) paused_ms=([\\d.]+) "
                       "stall_ms=([-\\d.]+)"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(output));
    ReadyLine r;
    if (!m.hasMatch()) return r;
    r.tNs = m.captured(1).toLongLong();
    r.mainNs = m.captured(2).toLongLong();
    r.loopNs = m.captured(3).toLongLong();
    r.pausedNs = static_cast<qint64>(m.captured(4).toDouble() * 1e6);
    r.stallMs = m.captured(5).toDouble();
    r.ok = true;
    return r;
}

QString writeScript(const char* name, const char* text) {
    const QString path = book().root + QLatin1Char('/') + QLatin1String(name);
    QFile s(path);
    if (s.open(QIODevice::WriteOnly)) s.write(text);
    return path;
}

void startup(benchmark::State& state) {
    CrashedBook& b = book();
    const std::vector<std::string> argv{QFile::encodeName(editorPath()).toStdString()};
    const std::vector<std::string> env = b.environment(false, QString());
    qint64 pausedTotal = 0;
    for (auto _ : state) {
        b.evict();
        qint64 spawn = 0;
        int status = 0;
        const QByteArray out = runProgram(argv, env, true, &spawn, &status);
        const ReadyLine r = parseReady(out);
        if (!r.ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not report that it was interactive");
            break;
        }
        pausedTotal += r.pausedNs;
        // Where the time went: loading the program up to main, the window made (its pauses
        // left out), the first activation with the restore and the navigator.
        g_phases[0].push_back(static_cast<double>(r.mainNs - spawn) / 1e6);
        g_phases[1].push_back(static_cast<double>(r.loopNs - r.mainNs - r.pausedNs) / 1e6);
        g_phases[2].push_back(static_cast<double>(r.tNs - r.loopNs) / 1e6);
        state.SetIterationTime(static_cast<double>(r.tNs - spawn - r.pausedNs) / 1e9);
    }
    state.counters["paused_ms"] = benchmark::Counter(static_cast<double>(pausedTotal) / 1e6,
                                                     benchmark::Counter::kAvgIterations);
}
// Each run is one start (or one cat) timed from outside; seven runs, their median reported.
void oneStartPerRun(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
}
BENCHMARK(startup)->Name("Startup/toInteractive")->Apply(oneStartPerRun);

void CatEveryFile(benchmark::State& state) {
    CrashedBook& b = book();
    std::vector<std::string> argv{"/bin/cat"};
    for (const QString& f : b.files()) argv.push_back(QFile::encodeName(f).toStdString());
    const std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    for (auto _ : state) {
        b.evict();
        qint64 spawn = 0;
        int status = 0;
        runProgram(argv, env, false, &spawn, &status);
        state.SetIterationTime(static_cast<double>(nowNs() - spawn) / 1e9);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cat failed");
    }
    state.counters["files"] = static_cast<double>(argv.size() - 1);
}
BENCHMARK(CatEveryFile)->Apply(oneStartPerRun);

// One start with the stall probe and four page changes on the design screen.
void reportStalls() {
    CrashedBook& b = book();
    const QString script =
        writeScript("pages.txt", "design\npage 5 2\npage 6 1\npage 12 2\npage 0 0\nnavigator\n");
    b.evict();
    qint64 spawn = 0;
    int status = 0;
    const QByteArray out = runProgram({QFile::encodeName(editorPath()).toStdString()},
                                      b.environment(true, script), true, &spawn, &status);
    const ReadyLine r = parseReady(out);
    // The start-up's stall once more from starts without the script, for a median.
    std::vector<double> stalls;
    if (r.ok) stalls.push_back(r.stallMs);
    const int starts = qEnvironmentVariableIsSet("TAV_BENCH_STALL_STARTS")
                           ? std::max(1, qEnvironmentVariableIntValue("TAV_BENCH_STALL_STARTS"))
                           : kStallStarts;
    for (int run = 1; run < starts; ++run) {
        b.evict();
        const ReadyLine again =
            parseReady(runProgram({QFile::encodeName(editorPath()).toStdString()},
                                  b.environment(true, QString()), true, &spawn, &status));
        if (again.ok) stalls.push_back(again.stallMs);
    }
    std::printf("\nlongest stall of the UI thread, fixed pauses excluded:\n");
    if (!stalls.empty())
        std::printf(
            "  start-up (event loop start to interactive)  %7.1f ms median of %zu starts "
            "(best %.1f, worst %.1f)\n",
            medianOf(stalls), stalls.size(), *std::min_element(stalls.begin(), stalls.end()),
            *std::max_element(stalls.begin(), stalls.end()));
    std::printf("  one start with the script of page changes:\n");
    static const QRegularExpression begin(QStringLiteral("step (\\d+) begin (.*)"));
    static const QRegularExpression stall(
        QStringLiteral("step (\\d+) stall_ms=([\\d.]+) paused_ms=([\\d.]+)"));
    std::map<int, QString> what;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (auto m = begin.match(line); m.hasMatch()) what[m.captured(1).toInt()] = m.captured(2);
        if (auto m = stall.match(line); m.hasMatch())
            std::printf("  %-44s %7.1f ms (pauses %s ms)\n",
                        qPrintable(what[m.captured(1).toInt()]), m.captured(2).toDouble(),
                        qPrintable(m.captured(3)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--drop-caches") == 0) {
            g_dropAll = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!QFileInfo(editorPath()).isExecutable()) {
        std::fprintf(stderr, "bench_startup: no program at %s (set TAV_EDITOR)\n",
                     qPrintable(editorPath()));
        return 1;
    }
    book();
    // One start before timing: the first one adds what every later start finds (the undo
    // snapshot of each page loaded), so all timed starts meet the same work folder.
    {
        qint64 spawn = 0;
        int status = 0;
        runProgram({QFile::encodeName(editorPath()).toStdString()},
                   book().environment(false, QString()), true, &spawn, &status);
    }
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double start = reporter.median("Startup/toInteractive");
    const double cat = reporter.median("CatEveryFile");
    if (start > 0 && cat > 0)
        std::printf(
            "\nmedians (%s), fixed pauses excluded:\n"
            "  start-up to an interactive window          %7.1f ms = %.2f x reference\n"
            "  reference: cat of every file of the work folder %.1f ms (target <= 2 x)\n",
            g_dropAll ? "whole page cache dropped" : "work folder out of the page cache", start,
            start / cat, cat);
    std::printf(
        "  start-up in parts (medians): to main %.1f ms, window made %.1f ms (its 1000 ms pause "
        "left out), first activation with the restore and the navigator to idle %.1f ms\n",
        medianOf(g_phases[0]), medianOf(g_phases[1]), medianOf(g_phases[2]));
    reportStalls();
    return 0;
}
