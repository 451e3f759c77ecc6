// The help texts, made from the command table and the option table.
#pragma once

#include <string>

#include "host/command_table.h"

namespace host {

// "usage: atshost run PLUGIN SCENARIO [--format table|csv|jsonl] ...", with
// the summary and one line per option when `detailed` (a command's --help).
std::string usage(const CommandEntry& command, bool detailed);
// Every subcommand, for `atshost --help`.
std::string overallUsage();

}  // namespace host
