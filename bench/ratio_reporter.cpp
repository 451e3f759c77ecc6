/*
 * Prints the usual console table and adds a ratio line once both benchmarks of a configured pair
 * have a time. ReportRuns stores times under the family name, so the two may arrive in separate
 * calls and in either order. Each line is also kept in summary_, which Finalize prints again at
 * the end.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <ostream>

namespace {

double toNanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return value;
        case benchmark::kMicrosecond:
            return value * 1e3;
        case benchmark::kMillisecond:
            return value * 1e6;
        case benchmark::kSecond:
            return value * 1e9;
    }
    return value;
}

}  // namespace

RatioReporter::RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
    : benchmark::ConsoleReporter(OO_Tabular), pairs_(std::move(pairs)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    std::vector<std::string> completed;
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        // With repetitions the median stands for the group; alone, the run.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!single && !median) continue;
        // The family name, without suffixes such as "/real_time".
        const std::string name = run.run_name.function_name;
        // The adjusted time is per iteration but in the run's own unit, hence the conversion.
        nanoseconds_[name] = toNanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        completed.push_back(name);
        // A benchmark that timed both sides itself reports its own ratio.
        const auto own = run.counters.find("ratio");
        if (own != run.counters.end()) {
            char line[256];
            std::snprintf(line, sizeof line, "  ratio %s (Elapse / floor, interleaved) = %.2f",
                          name.c_str(), own->second.value);
            GetOutputStream() << line << '\n';
            summary_.push_back(line);
        }
    }
    // Pairs are checked only after the whole group is stored. If Elapse/proxy is paired with
    // Elapse/direct and Elapse/floor and runs last, nothing prints until it completes, then both
    // ratios do.
    for (const std::string& name : completed) {
        for (const auto& [measured, yardstick] : pairs_) {
            const bool pairDone = (name == measured && nanoseconds_.count(yardstick) != 0) ||
                                  (name == yardstick && nanoseconds_.count(measured) != 0);
            if (pairDone) printRatio(measured, yardstick);
        }
    }
}

// Both names must already have a time, since at() throws for a missing one; 50 ns against 20 ns
// prints 2.50.
void RatioReporter::printRatio(const std::string& measured, const std::string& yardstick) {
    const double ratio = nanoseconds_.at(measured) / nanoseconds_.at(yardstick);
    char line[256];
    std::snprintf(line, sizeof line, "  ratio %s / %s = %.2f", measured.c_str(), yardstick.c_str(),
                  ratio);
    GetOutputStream() << line << '\n';
    summary_.push_back(line);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    if (summary_.empty()) return;
    GetOutputStream() << "\nRatios (real time per call, measured / yardstick):\n";
    for (const std::string& line : summary_) GetOutputStream() << line << '\n';
}
