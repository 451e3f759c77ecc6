// The profile operations over files held in memory, for the fuzz target that
// runs the settings code without a file system: the same text functions as
// the POSIX operations, with a map in place of the disk. The target puts
// the table in use over the core as built (profile::UseOperations).
#pragma once

#include <map>
#include <string>

#include "platform/profile.h"

namespace profile_memory {
std::map<std::string, std::string>& files();
extern const profile::Operations kOperations;
}  // namespace profile_memory
