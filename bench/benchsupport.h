#pragma once
// Shared by the benchmark programs: a console reporter that also keeps each run's adjusted
// real time in milliseconds, so a program can print its figures as ratios afterwards.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/form2.h"
#include "document/itemstatus.h"
#include "feedback/userfeedback.h"

namespace tav::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;  // benchmark name -> adjusted real time (its unit)
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the repetitions of the benchmark whose name begins with prefix; 0 when
    // it was not run.
    double median(const std::string& prefix) const {
        for (const auto& [name, t] : ms)
            if (name.rfind(prefix, 0) == 0 && name.find("_median") != std::string::npos) return t;
        return 0.0;
    }
};

// Console output plus the real time per iteration of each benchmark in milliseconds, the
// fastest of its repetitions (the machine's other work only ever adds time), by the name
// without its "/min_time", "/real_time", "/manual_time" and "/repeats" parts.
class FastestRunReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                std::string name = r.benchmark_name();
                for (const char* part : {"/min_time", "/real_time", "/manual_time", "/repeats"})
                    name = name.substr(0, name.find(part));
                const double ms = r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
                auto it = timesMs.find(name);
                if (it == timesMs.end() || ms < it->second) timesMs[name] = ms;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // One line "name  t ms = r x ref (t ms)note"; nothing when either was not run.
    void printRatio(const char* name, const char* ref, const char* note = "") const {
        const auto a = timesMs.find(name), b = timesMs.find(ref);
        if (a == timesMs.end() || b == timesMs.end() || b->second <= 0) return;
        std::printf("%-28s %8.2f ms = %.2f x %s (%.2f ms)%s\n", name, a->second,
                    a->second / b->second, ref, b->second, note);
    }
    std::map<std::string, double> timesMs;
};

// A model on a private temporary work folder, showing the right-hand page of the "Basic"
// spread at page index 5 on a 1280 x 800 canvas: the scene the drawing benchmarks start from.
struct SpreadModel {
    QTemporaryDir tmp;
    RecordingFeedback fb;
    std::unique_ptr<TForm2> f;

    SpreadModel() {
        const QString work = tmp.path() + QStringLiteral("/tav_backup_editor");
        QDir().mkpath(work);
        f = std::make_unique<TForm2>(fb, work);
        f->book().bookTypeName = QStringLiteral("Basic");
        f->book().currentPage = 5;
        f->book().pageSide = 2;
        f->book().setTavType();
        f->view().canvasWidth = 1280;
        f->view().canvasHeight = 800;
    }
};

// Stores page index `page` of f with 16 shapes (rectangles and ellipses, some turned), 8 on
// each half of the spread: the print benchmarks' pages.
inline void storeShapeSpread(TForm2& f, int page) {
    f.book().currentPage = page;
    f.book().setTavType();
    f.list().items.resize(1);
    for (int i = 0; i < 16; ++i) {
        TItemStatus it;
        it.kind = (i % 2) ? kEllipse : kRectangle;
        it.width = 200 + 10 * i;
        it.height = 150 + 10 * i;
        it.centerX = (i < 8 ? -1 : 1) * (200 + (i % 4) * 300);
        it.centerY = -500 + (i % 8 / 4) * 800;
        it.angle = (i % 3 == 0) ? 15 : 0;
        it.color = 0x00306090u + 0x000804u * i;
        f.list().items.push_back(it);
    }
    f.PbfSave(kPageFolder);
}

// Peak resident memory added by op: the kernel's peak mark is reset first (clear_refs 5),
// so the figure is the peak during op minus the resident size before it, in bytes.
inline qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

template <typename Op>
qint64 peakIncrease(Op op) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return -1;
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    op();
    const qint64 peak = statusKb("VmHWM:");
    return (peak - before) * 1024;
}

// A picture whose pixels follow a pattern set by seed (no two seeds give the same bytes).
inline QImage patternPicture(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x + seed) & 255, (y * 3 + seed) & 255, (x ^ y) & 255);
    }
    return img;
}

// Photo item n (1..16) of a spread holding sixteen: picture slot n, photo n - 1, 70 x 46.7 mm,
// on a grid of four columns.
inline TItemStatus spreadPhotoItem(int n) {
    TItemStatus it;
    it.kind = kPhoto;
    it.imageNo = n;
    it.photoNo = n - 1;
    it.width = 700;
    it.height = 467;
    it.centerX = (n % 4) * 600 - 1200;
    it.centerY = (n / 4) * 500 - 1000;
    it.color = kColorWhite;
    it.transColor = kPhotoTransColor;
    it.text = QStringLiteral("写真%1").arg(n + 1);
    return it;
}

// How long the program is left idle before a timed step that a user meets after a pause (a
// click, a repaint of the next mouse move): longer than the worker threads stay awake after
// their last task, so the step pays for waking them, as the user's does.
inline constexpr auto kIdle = std::chrono::milliseconds(5);

// Waits kIdle untimed, then runs step(); returns the seconds it took.
template <typename Step>
double secondsAfterIdle(Step&& step) {
    std::this_thread::sleep_for(kIdle);
    const auto t0 = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The median of v (0 for none).
inline double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The page-change reference of the click benchmarks: the page saved, the other of page
// indexes 3 and 4 loaded, nothing drawn; true when its `photos` pictures are there.
inline bool referenceSwitch(TForm2& f, int photos) {
    const bool saved = f.PbfSave(kPageFolder);
    f.book().currentPage = f.book().currentPage == 3 ? 4 : 3;
    return f.PbfLoad(kPageFolder) && saved && f.pages().cache.imageCount() == photos;
}

// Stores every page index of f's book with `photos` photo items (spreadPhotoItem), pictures
// 750 x 500 and thumbnails 296 x 197 with patterns of their own per page; true when every
// page was saved.
inline bool storePhotoBook(TForm2& f, int photos) {
    bool ok = true;
    for (int page = 0; page < kPageIndexCount; ++page) {
        f.book().currentPage = page;
        f.book().setTavType();
        f.list().items.resize(1);
        f.pages().cache.clear();
        for (int n = 1; n <= photos; ++n) {
            f.list().items.push_back(spreadPhotoItem(n));
            f.pages().cache.setPicture(n, patternPicture(750, 500, n + page));
            f.pages().cache.setThumbnail(n, patternPicture(296, 197, n + page + 100));
        }
        ok = f.PbfSave(kPageFolder) && ok;
    }
    return ok;
}

}  // namespace tav::bench
