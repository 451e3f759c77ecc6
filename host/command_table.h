// The command table: every subcommand's name, synopsis, options and handler
// in one entry. main dispatches through it; the overall help, each command's
// --help and the usage errors are made from it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "host/commands.h"

namespace host {

using Handler = int(const ParsedArgs& parsed);

inline constexpr std::size_t kMostOptions = 16;

struct CommandEntry {
    std::string_view name;        // "run"
    std::string_view positional;  // "PLUGIN SCENARIO"
    std::string_view summary;
    // Names from the option table, in the order help lists them; the rest
    // empty. --help and -h are every command's.
    std::array<std::string_view, kMostOptions> options;
    std::size_t minPositional;
    std::size_t maxPositional;
    Handler* handler;
};

std::span<const CommandEntry> commands();
const CommandEntry* commandEntry(std::string_view name);
// The options `command` names, without the empty rest.
std::span<const std::string_view> optionsOf(const CommandEntry& command);

}  // namespace host
