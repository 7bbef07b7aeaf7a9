// Text items on a spread: the item pass (DrawItems) of 8 three-line text items, 4 horizontal
// and 4 vertical, on the screen at zoom level 5 and 8, as every mouse move repaints them.
// The reference, in the same run, is Qt's own text drawing of the same 24 lines
// (QPainter::drawText with a QFont of the same faces and pixel sizes, horizontally, at the
// same places), which shapes through Qt's cached text engine. A busy spread repaint must stay
// within 6 ms in all, so the text part should be well below that.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "benchsupport.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "render/fontmap.h"
#include "render/pagerenderer.h"
#include "render/verticalshaper.h"

namespace {

using namespace tav;

const char* const kTexts[8] = {
    "春の旅行\r\n京都・奈良へ\r\n2024年4月",
    "Summer holiday\r\nat the sea\r\nwith friends",
    "家族の思い出\r\nいつまでも\r\n大切に",
    "はじめての遠足「晴れ」\r\nお弁当、おいしかった。\r\nまた行こうね",
    "キャンプへ行った。\r\nコーヒー…――〜\r\nちょっと寒い！",
    "（運動会）\r\n一等賞：ゆうと\r\n二等賞：さくら",
    "誕生日おめでとう\r\nHappy Birthday\r\n10歳",
    "卒業式\r\n桜の下で\r\n2025年3月",
};

struct Scene : tav::bench::SpreadModel {
    std::unique_ptr<PageRenderer> r;

    Scene() {
        for (int i = 0; i < 8; ++i) {
            TItemStatus it;
            it.kind = kText;
            const bool vertical = i % 2 == 1;
            const QString face =
                (i / 2) % 2 ? QStringLiteral("ＭＳ 明朝") : QStringLiteral("ＭＳ Ｐゴシック");
            it.fontName = vertical ? QLatin1Char('@') + face : face;
            it.fontSize = 35 + 12 * (i % 4);
            it.linePitch = it.fontSize + 18;
            it.lineCount = 3;
            it.text = QString::fromUtf8(kTexts[i]);
            it.width = 400;
            it.height = 400;
            it.centerX = (i < 4 ? -1 : 1) * (300 + (i % 2) * 600);
            it.centerY = -450 + (i % 4) * 300;
            it.angle = i == 2 ? 15 : 0;
            it.color = 0x00202020;
            f->list().items.push_back(it);
        }
        r = std::make_unique<PageRenderer>(*f);
    }

    void itemPass() {
        QPainter p;
        r->BeginTargetPainter(p, dtScreen);
        r->originX = r->cPosX();
        r->originY = r->cPosY();
        r->DrawItems(p, dtScreen);
    }

    // Qt's own drawing of the same lines: one QFont per item at the pixel size our layout
    // uses, drawText per line at the layout's line positions (horizontal only).
    void qtReference() {
        QPainter p(&r->backBuffer);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        const double amp = r->amp();
        for (int i = 1; i <= f->list().High(); ++i) {
            const TItemStatus& it = f->list().items[i];
            QFont font(it.fontName.startsWith(QLatin1Char('@')) ? it.fontName.mid(1) : it.fontName);
            const int cell = Round(it.fontSize * amp);
            font.setPixelSize(
                qMax(1, Round(TextShaper::instance().pixelSizeForCell(it.fontName, cell))));
            p.setFont(font);
            p.setPen(QColor(0x20, 0x20, 0x20));
            const QStringList lines = it.text.split(QStringLiteral("\r\n"));
            for (int k = 0; k < lines.size(); ++k)
                p.drawText(QPointF(r->cPosX() + it.centerX * amp,
                                   r->cPosY() + it.centerY * amp + k * it.linePitch * amp),
                           lines[k]);
        }
    }
};

Scene* scene = nullptr;

void BM_TextItemsOurLayout(benchmark::State& state) {
    scene->f->view().zoomLevel = static_cast<int>(state.range(0));
    scene->itemPass();  // boxes take their measured size once
    for (auto _ : state) {
        scene->itemPass();
        benchmark::DoNotOptimize(scene->r->backBuffer.constBits());
    }
}

void BM_TextItemsQtDrawText(benchmark::State& state) {
    scene->f->view().zoomLevel = static_cast<int>(state.range(0));
    scene->qtReference();
    for (auto _ : state) {
        scene->qtReference();
        benchmark::DoNotOptimize(scene->r->backBuffer.constBits());
    }
}

BENCHMARK(BM_TextItemsOurLayout)
    ->Arg(5)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TextItemsQtDrawText)
    ->Arg(5)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianUs[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medianUs;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    Scene s;
    scene = &s;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* zoom : {"5", "8"}) {
        const double ours = reporter.medianUs[std::string("BM_TextItemsOurLayout/") + zoom];
        const double qt = reporter.medianUs[std::string("BM_TextItemsQtDrawText/") + zoom];
        if (ours > 0 && qt > 0)
            std::printf(
                "zoom level %s: 8 text items (24 lines, 4 vertical items) %.3f ms; "
                "Qt drawText of the same lines %.3f ms; ratio %.2f\n",
                zoom, ours / 1000, qt / 1000, ours / qt);
    }
    // Show that the pass really draws: dark pixels left by one item pass on a white buffer.
    s.f->view().zoomLevel = 5;
    s.r->backBuffer.fill(Qt::white);
    s.itemPass();
    long ink = 0;
    for (int y = 0; y < s.r->backBuffer.height(); ++y)
        for (int x = 0; x < s.r->backBuffer.width(); ++x)
            if (qGray(s.r->backBuffer.pixel(x, y)) < 128) ++ink;
    std::printf("ink pixels of one item pass at zoom level 5: %ld\n", ink);
    scene = nullptr;
    benchmark::Shutdown();
    return 0;
}
