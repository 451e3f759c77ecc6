// The mapping that settings files give read in layers, as the plugin reads
// them: for each key the value of the last file that has it (./ATS.ini
// first, the plugin's own file over it). For the desk's tools, which have
// the files' bytes rather than the plugin's profile reads.
#pragma once

#include <string_view>
#include <vector>

#include "settings/slot_map.h"

namespace slotmap {

// `files` holds each file's bytes, in any encoding the plugin reads, the
// earliest layer first.
SlotMap slotMapOfFiles(const std::vector<std::string_view>& files);

}  // namespace slotmap
