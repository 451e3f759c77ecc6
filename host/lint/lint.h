// Checks a settings file as the plugin will read it: the same INI text layer,
// so a value is judged by what the plugin would make of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct LintFinding {
    enum Severity { error, warning, note } severity;
    int line;  // 0 for the file as a whole
    std::string message;
};

std::vector<LintFinding> lintSettings(std::string_view text);

}  // namespace host
