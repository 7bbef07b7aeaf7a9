#pragma once
// Shared by the benchmark programs: a console reporter that also keeps each run's adjusted
// real time in milliseconds, so a program can print its figures as ratios afterwards.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/form2.h"
#include "feedback/userfeedback.h"

namespace tav::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;  // benchmark name -> adjusted real time (its unit)
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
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

}  // namespace tav::bench
