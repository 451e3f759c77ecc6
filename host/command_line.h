// A command line through the command table: the entry it names, its parse,
// its --help, its handler, and what a command line that does not fit says.
#pragma once

#include <string>

#include "host/command_table.h"

namespace host {

// Parses `args` (after the command's name) for `command`: --help prints its
// usage and returns 0, anything else goes to its handler. A UsageError
// leaves to the caller.
int commandLine(const CommandEntry& command, const Args& args);

// `atshost COMMAND ARGS...`, as main runs it: an unknown command, a command
// line that does not fit and a failure the handler throws are said on the
// error stream, with the usage, and exit 2.
int dispatch(const std::string& command, const Args& args);

}  // namespace host
