// Conformance checks for a plugin of the sixteen-export interface. Each check
// has a kebab-case name and a one-line description, loads its own fresh copy
// of the plugin, and ends PASSED, WARNING, FAILED or CRASHED.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace host {

enum class Status { passed, warning, failed, crashed };
const char* statusName(Status status);

struct CheckResult {
    Status status = Status::passed;
    std::string message;               // one line
    std::vector<std::string> details;  // more lines, e.g. the first few offending writes
};

struct CheckContext {
    std::filesystem::path plugin;  // absolute
    std::uint64_t seed = 0;
    std::int64_t frames = 1000000;  // for the soak; other checks use fewer
    std::filesystem::path workDir;  // where plugin copies go; empty: the temporary folder
};

struct Check {
    const char* name;
    const char* description;
    CheckResult (*run)(const CheckContext&);
};

std::span<const Check> allChecks();

// Runs one check in this process; a plugin that throws or cannot be loaded
// gives FAILED with the reason.
CheckResult runCheck(const Check& check, const CheckContext& context);

}  // namespace host
