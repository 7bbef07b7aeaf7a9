// `--export-pdf` of a full book against `--export-png` of the same book at the same resolution,
// both in this run and both through the command entry points the program's command line calls:
// open the document into a private work folder, then draw every book page (cover + 30 inner
// pages, 150 photos) by the print page code. The PNG export is the reference: the same opening,
// the same photo decoding and resampling, one RGB32 bitmap per page deflated into a PNG; the
// PDF export draws onto PDF pages instead (shapes and text as vectors, photos as images).
//
// The PNG export per page against writing the same PNGs with a plain encoder on one thread:
// the pages it wrote, held in memory, written again by Qt's encoder at the export's setting
// (the same bytes) and by ImageMagick's convert from PPM copies at the same zlib level (1).
// The export runs as the command line runs it (pages compressed and written on threads of
// their own while the next are drawn) and with one page written at a time.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "benchsupport.h"
#include "document/form2.h"
#include "feedback/userfeedback.h"
#include "headless/exportcommand.h"
#include "headless/exportpdf.h"
#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "io/worklayout.h"
#include "store/itemfile.h"

namespace {

constexpr int kDpi = 300;
QTemporaryDir* gDir = nullptr;
QString gDoc;
qint64 gPdfBytes = 0, gPngBytes = 0;

bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Photo item in picture slot imageNo of a spread, at place `slot` (0..4) of a 2 x 3 grid on
// one page, 50 x 37.5 mm, left of the fold for a left-hand page, right of it otherwise.
tav::TItemStatus photoItem(int imageNo, int slot, int photoNo, bool left) {
    tav::TItemStatus it;
    it.kind = tav::kPhoto;
    it.imageNo = imageNo;
    it.photoNo = photoNo;
    it.width = 500;
    it.height = 375;
    const int x = (slot % 2) ? 1000 : 400;
    it.centerX = left ? -x : x;
    it.centerY = (slot / 2) * 450 - 450;
    it.color = tav::kColorWhite;
    it.transColor = tav::kPhotoTransColor;
    it.text = QStringLiteral("写真%1").arg(photoNo + 1);
    return it;
}

// A "Basic" book: a title on the cover, five photos on each of the 30 inner pages, each
// photo its own 1600 x 1200 JPEG with its thumbnail in the store, and the page's slot
// pictures beside its item file (a page load drops photos without one).
void setUp() {
    gDir = new QTemporaryDir;
    const QString work = gDir->path() + QStringLiteral("/tav_backup_editor");
    gDoc = gDir->path() + QStringLiteral("/book.tvx");
    tav::RecordingFeedback fb;
    tav::TForm2 form(fb, work);
    form.book().bookTypeName = QStringLiteral("Basic");
    form.book().bookCodeFromType(form.book().bookTypeName);
    const QByteArray slotPicture = tav::encodeBmp(tav::bench::patternPicture(750, 500, 1));
    const QByteArray thumb = tav::encodeBmp(tav::bench::patternPicture(296, 197, 2));
    for (int i = 0; i < 150; ++i) {
        put(form.layout().photoStoreFile(tav::WorkLayout::photoName(i, true)),
            tav::encodeJpeg(tav::bench::patternPicture(1600, 1200, i), 90));
        put(form.layout().photoStoreFile(QStringLiteral("t%1_.bmp").arg(i)), thumb);
    }
    int photo = 0;
    for (int index = 0; index < tav::kPageIndexCount; ++index) {
        std::vector<tav::TItemStatus> items(1);
        if (index == 0) {
            tav::TItemStatus title;
            title.kind = tav::kText;
            title.width = 777;
            title.height = 35;
            title.text = QStringLiteral("旅の写真集");
            items.push_back(title);
        }
        // Index 1 holds inner page 1 (right), index 16 page 30 (left), the others a spread.
        const QString folder = form.layout().pageFolder(index);
        QDir().mkpath(folder);
        int imageNo = 0;
        for (bool left : {true, false}) {
            if (index == 0 || (index == 1 && left) || (index == 16 && !left)) continue;
            for (int slot = 0; slot < 5; ++slot) {
                items.push_back(photoItem(++imageNo, slot, photo++, left));
                put(folder + QStringLiteral("/%1.bmp").arg(imageNo), slotPicture);
                put(folder + QStringLiteral("/t%1.bmp").arg(imageNo), thumb);
            }
        }
        tav::writeItemFile(tav::WorkLayout::itemFileIn(folder), items, int(items.size()) - 1);
    }
    if (photo != 150 || form.writeDocument(gDoc) != 0) {
        std::fprintf(stderr, "cannot write the book (%d photos)\n", photo);
        std::exit(1);
    }
}

qint64 folderBytes(const QString& dir) {
    qint64 n = 0;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files)) n += fi.size();
    return n;
}

void BM_ExportPdf(benchmark::State& state) {
    const QString out = gDir->path() + QStringLiteral("/book.pdf");
    QString o, e;
    for (auto _ : state) {
        QTextStream os(&o), es(&e);
        if (tav::runExportPdfCommand({gDoc, out, QStringLiteral("--dpi"), QString::number(kDpi)},
                                     os, es) != 0)
            state.SkipWithError("--export-pdf failed");
        if (!e.isEmpty()) state.SkipWithError(e.toStdString().c_str());
    }
    gPdfBytes = QFileInfo(out).size();
}

// --export-png as the command line runs it (arg 0), and with one page written at a time (the
// sequential export, arg 1).
void BM_ExportPng(benchmark::State& state) {
    const QString out = gDir->path() + QStringLiteral("/png");
    QString o, e;
    for (auto _ : state) {
        QTextStream os(&o), es(&e);
        const QStringList args = {gDoc, out, QStringLiteral("--dpi"), QString::number(kDpi)};
        if ((state.range(0) ? tav::runExportCommand(args, os, es, 1)
                            : tav::runExportCommand(args, os, es)) != 0)
            state.SkipWithError("--export-png failed");
        if (!e.isEmpty()) state.SkipWithError(e.toStdString().c_str());
    }
    gPngBytes = folderBytes(out);
}

// The references for the PNG export: the 31 pages it wrote (decoded once, not timed) written
// again as PNG files on one thread, by Qt's encoder at the export's setting (arg 0: the same
// bytes), and by ImageMagick's convert from uncompressed PPM copies of the pages, one thread
// (arg 1; zlib level 1, as the export writes).
std::vector<std::pair<QString, QImage>> exportedPages() {
    std::vector<std::pair<QString, QImage>> pages;
    const QDir dir(gDir->path() + QStringLiteral("/png"));
    for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        pages.emplace_back(name, QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

void BM_PlainPngWrite(benchmark::State& state) {
    const auto pages = exportedPages();
    const QString out = gDir->path() + QStringLiteral("/plain");
    QDir().mkpath(out);
    std::string cmd;
    // The distribution's ImageMagick, ahead of anything of that name earlier in PATH.
    const std::string convert =
        QFileInfo::exists(QStringLiteral("/usr/bin/convert")) ? "/usr/bin/convert" : "convert";
    if (state.range(0)) {
        for (const auto& [name, img] : pages) {
            const QString ppm = out + QLatin1Char('/') + name + QStringLiteral(".ppm");
            img.save(ppm, "PPM");
            cmd += convert + " -limit thread 1 -define png:compression-level=1 '" +
                   ppm.toStdString() + "' '" + out.toStdString() + "/" + name.toStdString() +
                   "' && ";
        }
        cmd += "true";
    }
    if (pages.size() != 31) state.SkipWithError("run BM_ExportPng first");
    for (auto _ : state) {
        if (state.range(0)) {
            if (std::system(cmd.c_str()) != 0) state.SkipWithError("convert failed");
            continue;
        }
        for (const auto& [name, img] : pages)
            if (!img.save(out + QLatin1Char('/') + name, "PNG", 80))
                state.SkipWithError("cannot write");
    }
}

BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ExportPng)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ExportPng)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainPngWrite)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainPngWrite)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    setUp();
    benchmark::Initialize(&argc, argv);
    tav::bench::FastestRunReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto fastest = [&](const std::string& name) {
        for (const auto& [key, ms] : rep.timesMs)
            if (key.rfind(name + '/', 0) == 0 || key == name) return ms;
        return 0.0;
    };
    const double pdf = fastest("BM_ExportPdf"), png = fastest("BM_ExportPng/0");
    const double pngSeq = fastest("BM_ExportPng/1"), qtPng = fastest("BM_PlainPngWrite/0"),
                 magick = fastest("BM_PlainPngWrite/1");
    std::printf("31-page Basic book, 150 photos of 1600 x 1200, %d dpi:\n", kDpi);
    if (pdf > 0 && png > 0)
        std::printf(
            "  --export-pdf %.0f ms (%.1f MB) vs --export-png %.0f ms (%.1f MB): ratio "
            "%.2fx (goal <= 1x)\n",
            pdf, gPdfBytes / 1e6, png, gPngBytes / 1e6, pdf / png);
    // Per page figures: the whole export (document opening included) over its 31 pages.
    auto line = [](const char* what, double ms, double ref, const char* note) {
        if (ms > 0 && ref > 0)
            std::printf("  %s: %.1f ms per page vs %.1f ms: ratio %.2fx%s\n", what, ms / 31,
                        ref / 31, ms / ref, note);
    };
    line("--export-png vs Qt's PNG encoder writing the same pages on one thread", png, qtPng, "");
    line("--export-png vs ImageMagick convert -limit thread 1 (PPM in, zlib level 1)", png, magick,
         " (goal <= 1x)");
    line("--export-png one page written at a time vs ImageMagick", pngSeq, magick, "");
    delete gDir;
    return 0;
}
