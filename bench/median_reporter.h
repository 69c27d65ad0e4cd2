// A console reporter that also keeps every repetition's time per iteration,
// so that a benchmark program can print its goal tables from the medians
// after the runs. Used only in bench/.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class TMedianReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved figures stay plain text.
    TMedianReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                samples[r.run_name.function_name].push_back(r.GetAdjustedRealTime() *
                                                            Seconds(r.time_unit));
    }
    // Seconds per iteration (the median of the repetitions), or 0 when the
    // run is missing.
    double Time(const std::string& name) const
    {
        const auto it = samples.find(name);
        if (it == samples.end()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

protected:
    std::map<std::string, std::vector<double>> samples;

    static double Seconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e-9;
            case benchmark::kMicrosecond:
                return 1e-6;
            case benchmark::kMillisecond:
                return 1e-3;
            default:
                return 1;
        }
    }
};
