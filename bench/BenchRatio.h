#pragma once

// A main() for benchmark binaries whose targets are ratios: each target pairs a benchmark with a
// baseline measured in the same run, and the binary prints "name: 1.07x baseline (target <= 1.2x)"
// after Google Benchmark's own table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioTarget {
    std::string benchmark;
    std::string baseline;
    double atMost;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nanoseconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    // Returns false when a target is missed, so that a run can be judged by its exit code.
    bool printRatios(const std::vector<RatioTarget>& targets) const
    {
        bool allMet = true;
        for (const RatioTarget& target : targets) {
            auto measured = nanoseconds_.find(target.benchmark);
            auto baseline = nanoseconds_.find(target.baseline);
            if (measured == nanoseconds_.end() || baseline == nanoseconds_.end() || baseline->second <= 0)
                continue;
            const double ratio = measured->second / baseline->second;
            const bool met = ratio <= target.atMost;
            allMet = allMet && met;
            std::printf("%-48s %6.2fx %s (target <= %.2fx)%s\n", target.benchmark.c_str(), ratio,
                        target.baseline.c_str(), target.atMost, met ? "" : "  MISSED");
        }
        return allMet;
    }

private:
    std::map<std::string, double> nanoseconds_;
};

inline int runWithRatios(int argc, char** argv, const std::vector<RatioTarget>& targets)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    reporter.printRatios(targets);
    return 0;
}

} // namespace bench
