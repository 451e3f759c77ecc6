// The options of every subcommand, each described once, and the parse of a
// command line against its entry in the command table.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands.h"

namespace host {

struct CommandEntry;

enum class OptionType {
    flag,    // takes no value
    text,    // any value: a file, a pattern, a time
    choice,  // one of the words of `value`, "table|csv|jsonl"
    number,  // a whole number from `least` to `most`
};

struct OptionEntry {
    std::string_view name;  // "--format"
    OptionType type = OptionType::flag;
    std::string_view value = {};  // what it takes ("FILE"), empty for a flag
    std::string_view help = {};
    std::string_view alias = {};  // the same option under another name, never listed ("-h")
    std::int64_t least = 0;
    std::int64_t most = 0;
    bool hidden = false;  // never listed: --help itself, and those between atshost and its children
};

// The entry named `name`, or nullptr; an alias finds its option.
const OptionEntry* optionEntry(std::string_view name);

// A command line that does not fit its subcommand; the message says why.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>, std::less<>>
        values;         // option (its name, never an alias) -> each value given
    bool help = false;  // --help or -h: the caller prints usage and exits 0

    bool has(std::string_view option) const { return values.count(option) != 0; }
    // The last value given, or `fallback`.
    std::string value(std::string_view name, const std::string& fallback = {}) const;
    // The last value of a number option (checked by the parse), or `fallback`.
    std::int64_t number(std::string_view name, std::int64_t fallback) const;
};

// Parses `args` for the subcommand `command`. Throws UsageError for an option
// the subcommand does not take, a missing value, a value not of the option's
// type, or the wrong number of positional arguments (unless help was asked
// for; --help and -h are every subcommand's).
ParsedArgs parseArgs(const CommandEntry& command, const Args& args);

// --timeout: whole seconds, the time limit of each check (validate) or of
// each call into the plugin (run, replay), when none is given.
inline constexpr int kDefaultTimeoutSeconds = 60;

}  // namespace host
