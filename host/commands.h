// The subcommands of atshost. Each takes the arguments after its name and
// returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace host {

using Args = std::vector<std::string>;

int runCommand(const Args& args);
int validateCommand(const Args& args);
int lintCommand(const Args& args);
// Recordings made by the atsrec proxy: replayed against a plugin, printed,
// or turned into a scenario.
int replayCommand(const Args& args);
int dumpCommand(const Args& args);
int convertCommand(const Args& args);

}  // namespace host
