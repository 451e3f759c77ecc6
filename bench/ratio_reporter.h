// The console report with one line more after each measured pair: how many
// times its yardstick the measured call took.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // `pairs` holds (measured, yardstick) benchmark names.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    void printRatio(const std::string& measured, const std::string& yardstick);

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> nanoseconds_;  // real time per iteration
    std::vector<std::string> summary_;
};
