// Slots a settings file's mapping shares with slots the vehicle already
// uses: another plugin's, listed by the author or taken from another
// settings file's mapping. Two writers of one slot flicker between their
// values frame by frame.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/lint/lint.h"

namespace host {

// Each used slot with who uses it, per array.
struct UsedSlots {
    std::map<int, std::string> panel;
    std::map<int, std::string> sound;
};

// Adds the slots of a list such as "panel:20,200-210,sound:95-99": numbers
// and ranges, separated by commas, each array named before its first slot.
// Nothing on success, else what is wrong with the list.
std::optional<std::string> addSlotList(std::string_view list, UsedSlots& to);

// Adds the slots settings file `text` has its plugin write, as `source`'s,
// and says which it took: every slot of the mapping, defaults too, for a
// doorctl settings file (one with any key of doorctl's); for any other file
// the slots its own [Panel] and [Sound] keys name, whatever they are called,
// since another plugin writes none of doorctl's defaults.
std::string addSlotsOf(std::string_view text, std::string_view source, UsedSlots& to);

// A warning for each meaning of `text`'s mapping whose slot is in `used`, on
// the line that moved it (line 0 when it is on its default slot).
std::vector<LintFinding> slotOverlaps(std::string_view text, const UsedSlots& used);

}  // namespace host
