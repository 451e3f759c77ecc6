/*
 * Holds the constant table of subcommands and the lookups over it. Compile-time checks tie the
 * table to ATSHOST_COMMANDS, so looking up a listed name cannot give null. The table is static, so
 * entry pointers and spans into it stay valid for the whole run.
 */
#include "host/command_table.h"

#include <iterator>

#include "po/messages.h"

namespace host {
namespace {

using messages::N_;

// The summaries are translated where help shows them.
constexpr CommandEntry kCommands[] = {
    {"run",
     "PLUGIN SCENARIO",
     N_("replay a scenario against the plugin and print its timeline"),
     {"--format", "--svg", "--lamps", "--keep", "--settings", "--ats-ini", "--strict", "--record",
      "--timeout", "--code-page"},
     2,
     2,
     handlers::run},
    {"validate",
     "PLUGIN",
     N_("run the conformance checks, each in its own child process"),
     {"--list", "--seed", "--frames", "--include", "--exclude", "--json", "--in-process",
      "--timeout", "--child", "--result-file", "--work-dir"},
     0,
     1,
     handlers::validate},
    {"lint",
     "INI",
     N_("check a settings file as the plugin reads it"),
     {"--slots", "--against", "--code-page"},
     1,
     1,
     handlers::lint},
    {"replay",
     "RECORDING",
     N_("replay a drive recorded by atsrec and compare every frame with the recording"),
     {"--plugin", "--all", "--format", "--svg", "--keep", "--timeout"},
     1,
     1,
     handlers::replay},
    {"dump",
     "RECORDING",
     N_("print a recording's header, calls and results as a timeline"),
     {"--calls", "--from", "--to", "--format"},
     1,
     1,
     handlers::dump},
    {"convert",
     "RECORDING",
     N_("write a scenario for atshost run that makes the recorded calls with the captured "
        "settings"),
     {"-o", "--expect"},
     1,
     1,
     handlers::convert},
};

// Each handler of ATSHOST_COMMANDS has one entry, of its own name; with as
// many entries as handlers, no entry is left without one.
constexpr int entriesOf(std::string_view name, Handler& handler) {
    int n = 0;
    // Each comparison adds 0 or 1, and name and handler must both match: an entry named "run" that
    // pointed at handlers::lint would count 0 and stop the build.
    for (const CommandEntry& c : kCommands) n += c.name == name && c.handler == &handler;
    return n;
}
#define ATSHOST_ONE_ENTRY(name)                                              \
    static_assert(entriesOf(#name, handlers::name) == 1,                     \
                  "host::handlers::" #name " needs one entry named \"" #name \
                  "\" with it in kCommands (host/command_table.cpp)");
ATSHOST_COMMANDS(ATSHOST_ONE_ENTRY)
#undef ATSHOST_ONE_ENTRY
#define ATSHOST_COUNT(name) +1
static_assert(std::size(kCommands) == 0 ATSHOST_COMMANDS(ATSHOST_COUNT),
              "kCommands and ATSHOST_COMMANDS (host/commands.h) differ in length: a name "
              "without its entry, or an entry whose handler is not in the list");
#undef ATSHOST_COUNT

}  // namespace

std::span<const CommandEntry> commands() { return kCommands; }

// Compares the whole name, case included, so "Run" or "ru" gives null, which dispatch reports as
// an unknown command.
const CommandEntry* commandEntry(std::string_view name) {
    for (const CommandEntry& c : kCommands) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

std::span<const std::string_view> optionsOf(const CommandEntry& command) {
    // The first empty name ends the list: lint names three options, so n stops at 3 of the 16
    // places. The size test comes first so that a full array is not read past its end.
    std::size_t n = 0;
    while (n < command.options.size() && !command.options[n].empty()) ++n;
    // The span points into the entry's own array, so it must not outlive `command`.
    return std::span<const std::string_view>(command.options.data(), n);
}

}  // namespace host
