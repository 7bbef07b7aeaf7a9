#pragma once
// Shared by the benchmark programs: a console reporter that also keeps each run's adjusted
// real time in milliseconds, so a program can print its figures as ratios afterwards.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tav::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;  // benchmark name -> adjusted real time (its unit)
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace tav::bench
