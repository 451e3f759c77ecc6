// The command line of every subcommand, from one table: each option is
// described once, each subcommand names the options it takes, and parsing,
// `--help` and the usage lines all come from the same entries.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands.h"

namespace host {

struct OptionEntry {
    std::string_view name;   // "--format"
    std::string_view value;  // what it takes ("FILE"), empty for a flag
    std::string_view help;
    bool hidden = false;  // between atshost and its own children only
};

struct CommandEntry {
    std::string_view name;        // "run"
    std::string_view positional;  // "PLUGIN SCENARIO"
    std::string_view summary;
    std::vector<std::string_view> options;  // names from the option table
    std::size_t minPositional;
    std::size_t maxPositional;
};

const CommandEntry* commandEntry(std::string_view name);

// A command line that does not fit its subcommand; the message says why.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>, std::less<>>
        values;         // option -> each value given
    bool help = false;  // --help or -h: the caller prints usage and exits 0

    bool has(std::string_view option) const { return values.count(option) != 0; }
    // The last value given, or `fallback`.
    std::string value(std::string_view option, std::string fallback = {}) const;
};

// Parses `args` for the subcommand called `command`. Throws UsageError for an
// option the subcommand does not take, a missing value, or the wrong number
// of positional arguments (unless help was asked for).
ParsedArgs parseArgs(std::string_view command, const Args& args);

// --timeout: whole seconds, the time limit of each check (validate) or of
// each call into the plugin (run, replay); the default when none is given.
inline constexpr int kDefaultTimeoutSeconds = 60;
inline constexpr int kMostTimeoutSeconds = 86400;  // a day: more is a typing slip
// The value given, or the default; UsageError when it is no whole number in range.
int timeoutSeconds(const ParsedArgs& parsed);

// "usage: atshost run PLUGIN SCENARIO [--format table|csv|jsonl] ...", with
// one line per option when `detailed`.
std::string usage(const CommandEntry& command, bool detailed);
// Every subcommand, for `atshost --help`.
std::string overallUsage();

}  // namespace host
