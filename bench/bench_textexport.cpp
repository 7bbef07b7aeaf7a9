// Export of a book whose pages are full of long text items: `--export-png` of the whole book at
// 300 dpi (cover and 30 pages), as a user runs it, each run in a fresh state (the shaper's
// caches emptied, as in a new process). Every page index holds a horizontal and a vertical
// text item of 11 lines of 13 characters in 10 mm cells, one on each half of the spread, and a
// turned title in 30 mm cells. The reference, in the same run, is the export of the same book with
// every page empty: the same document read, the same bitmaps made, filled and written as PNG, no
// text. The target is at most 3 x the empty book. `bench_textexport --write-books DIR` writes the
// two books for exporting them by hand.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "headless/exportcommand.h"
#include "render/fontmap.h"
#include "render/verticalshaper.h"

namespace {

using namespace tav;

const char* const kLines[] = {
    "春の旅行は京都と奈良へ、家族みんなで出かけました。",
    "Summer holiday at the sea with friends, 2024",
    "「晴れ」の日のお弁当、おいしかった。また行こうね！",
    "キャンプ場のコーヒー…――〜ちょっと寒い朝でした。",
};

// A "Basic" book written to path; with text, every page index holds the text items.
bool writeBook(const QString& path, bool withText) {
    tav::bench::SpreadModel m;
    TForm2& f = *m.f;
    for (int page = 0; page < f.book().pageCount; ++page) {
        f.book().currentPage = page;
        f.book().setTavType();
        f.list().items.resize(1);
        if (withText) {
            // Each half of the spread (and the cover's middle) filled by one item of 11 lines
            // of 13 characters in 10 mm cells, horizontal on the left, vertical on the right,
            // and a title of 30 mm cells across the fold.
            for (int i = 0; i < 3; ++i) {
                TItemStatus it;
                it.kind = kText;
                const bool vertical = i == 1;
                const QString face =
                    i == 2 ? QStringLiteral("ＭＳ Ｐゴシック") : QStringLiteral("ＭＳ 明朝");
                it.fontName = vertical ? QLatin1Char('@') + face : face;
                it.fontSize = i == 2 ? 300 : 100;
                it.linePitch = it.fontSize + 25;
                const int lines = i == 2 ? 1 : 11;
                const int chars = i == 2 ? 4 : 13;
                QString text;
                for (int k = 0; k < lines; ++k) {
                    if (k) text += QStringLiteral("\r\n");
                    text += QString::fromUtf8(kLines[(k + i) % 4]).left(chars);
                }
                it.text = text;
                it.lineCount = lines;
                const int along = chars * it.fontSize;
                const int across = it.fontSize + (lines - 1) * it.linePitch;
                it.width = vertical ? across : along;
                it.height = vertical ? along : across;
                it.centerX = i == 2 ? 0 : (i == 0 ? -740 : 740);
                it.centerY = i == 2 ? -500 : 0;
                it.angle = i == 2 ? 8 : 0;
                it.color = 0x00202020;
                f.list().items.push_back(it);
            }
        }
        if (!f.PbfSave(kPageFolder)) return false;
    }
    f.book().bookCodeFromType(f.book().bookTypeName);
    return f.writeDocument(path) == 0;
}

struct Books {
    QTemporaryDir tmp;
    QString empty = tmp.path() + QStringLiteral("/empty.tvx");
    QString text = tmp.path() + QStringLiteral("/text.tvx");
    bool ok = writeBook(empty, false) && writeBook(text, true);
};

Books* books = nullptr;

void exportBook(benchmark::State& state, const QString& doc) {
    for (auto _ : state) {
        TextShaper::instance().clear();
        QTemporaryDir out;
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        if (runExportCommand({doc, out.path()}, o, e) != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
}

void BM_ExportEmptyBook(benchmark::State& state) {
    exportBook(state, books->empty);
}
void BM_ExportTextBook(benchmark::State& state) {
    exportBook(state, books->text);
}
// The same with every run filled whole, as before large glyphs were drawn in pieces.
void BM_ExportTextBookWholeRuns(benchmark::State& state) {
    TextShaper::instance().setDrawInPieces(false);
    exportBook(state, books->text);
    TextShaper::instance().setDrawInPieces(true);
}

BENCHMARK(BM_ExportEmptyBook)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ExportTextBook)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ExportTextBookWholeRuns)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Keeps each run's median CPU time as well: the export runs on one thread, so its CPU time is
// the figure that other load on the machine does not distort.
class Reporter : public tav::bench::RecordingReporter {
  public:
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        RecordingReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    installFontSubstitutions();
    // --write-books DIR: only writes the two books into DIR (for comparing exports by hand).
    if (argc == 3 && QByteArray(argv[1]) == "--write-books") {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(dir);
        return writeBook(dir + QStringLiteral("/empty.tvx"), false) &&
                       writeBook(dir + QStringLiteral("/text.tvx"), true)
                   ? 0
                   : 1;
    }
    benchmark::Initialize(&argc, argv);
    Books b;
    if (!b.ok) {
        std::fprintf(stderr, "cannot write the benchmark books\n");
        return 1;
    }
    books = &b;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto median = [&](const std::map<std::string, double>& m, const char* name) {
        const auto it = m.find(std::string(name) + "/iterations:1/repeats:3_median");
        return it == m.end() ? 0.0 : it->second;
    };
    for (const auto* m : {&reporter.ms, &reporter.cpu}) {
        const double empty = median(*m, "BM_ExportEmptyBook");
        const double text = median(*m, "BM_ExportTextBook");
        const double whole = median(*m, "BM_ExportTextBookWholeRuns");
        if (empty > 0 && text > 0 && whole > 0)
            std::printf(
                "300 dpi export of 31 pages (%s time): full of text %.0f ms, ratio %.2f to the "
                "empty book's %.0f ms (target at most 3); with whole runs %.0f ms, ratio %.2f\n",
                m == &reporter.ms ? "real" : "CPU", text, text / empty, empty, whole,
                whole / empty);
    }
    books = nullptr;
    benchmark::Shutdown();
    return 0;
}
