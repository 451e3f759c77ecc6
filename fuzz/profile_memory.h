// The profile operations over files held in memory, for the fuzz target that
// runs the settings code without a file system: the same text functions as
// the POSIX operations, with a map in place of the disk.
#pragma once

#include <map>
#include <string>

namespace profile_memory {
std::map<std::string, std::string>& files();
}
