// The subcommands of atshost, once. Each NAME is `atshost NAME`: its handler
// host::handlers::NAME lives in its room, and its entry in the command table
// (host/command_table.cpp) gives its synopsis and options, from which main
// dispatches and every help text and usage error is made. The build fails
// when a handler here has no entry there, or an entry no handler here.
#pragma once

#include <string>
#include <vector>

#define ATSHOST_COMMANDS(X) X(run) X(validate) X(lint) X(replay) X(dump) X(convert)

namespace host {

using Args = std::vector<std::string>;
struct ParsedArgs;

namespace handlers {
// The command line after the name, parsed by the table (never with --help);
// returns the process's exit status.
#define ATSHOST_DECLARE_HANDLER(name) int name(const ParsedArgs& parsed);
ATSHOST_COMMANDS(ATSHOST_DECLARE_HANDLER)
#undef ATSHOST_DECLARE_HANDLER
}  // namespace handlers

// `atshost NAME ARGS...` in this process, e.g. runCommand(args): parsed by
// the table, --help answered, then the handler. A UsageError leaves to the
// caller (main turns it into the message and the usage line).
#define ATSHOST_DECLARE_COMMAND_LINE(name) int name##Command(const Args& args);
ATSHOST_COMMANDS(ATSHOST_DECLARE_COMMAND_LINE)
#undef ATSHOST_DECLARE_COMMAND_LINE

}  // namespace host
