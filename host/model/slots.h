// The panel and sound slots as a host reports them: lookups over the
// interface's slot table (abi/slots.h) and the words a trace uses for values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abi/slots.h"
#include "settings/slot_map.h"

namespace host {

// Sizes of the arrays the host hands to Elapse: above the highest slot.
inline constexpr int kPanelSize = slot::kArraySize;
inline constexpr int kSoundSize = slot::kArraySize;

enum class Array { panel, sound };

using SlotInfo = slot::Info;

// Where a plugin writes each meaning, as its settings file chooses. Every
// lookup below that names a slot by number or by alias takes the mapping, so
// that the names follow a moved meaning and a slot set to -1 has none.
using SlotMap = slotmap::SlotMap;
inline constexpr SlotMap kDefaultSlots = slotmap::defaultSlotMap();

std::span<const SlotInfo> documentedSlots(Array array);
// The meaning `map` writes at `slot`, or nullptr when it writes none there.
const SlotInfo* slotInfo(Array array, int slot, const SlotMap& map);
// Where `map` writes the meaning whose default slot is `home`: slotmap::kOff
// when it writes it nowhere. A slot that is no meaning's default is itself.
int slotOf(Array array, int home, const SlotMap& map);
// The meaning called `alias`, or nullptr.
const SlotInfo* meaningByAlias(Array array, std::string_view alias);

// The command's word ("play-once", "play-looped", "stop", "keep"), as
// scenarios spell it, or the number.
std::string soundValueText(std::int32_t value);
// "on", "off", or the number.
std::string panelValueText(std::int32_t value);
std::string valueText(Array array, std::int32_t value);

// A meaning and its few letters as a person reads them, in the language in
// use (the table in abi/slots.h is English, and its words are keys of the
// message catalogue).
std::string shownMeaning(const SlotInfo& info);
std::string shownLabel(const SlotInfo& info);

// "panel 201 left side released" / "sound 155 release cue" / "panel 17",
// with the meaning `map` writes at the slot.
std::string slotLabel(Array array, int slot, const SlotMap& map);

// The meanings `map` writes nowhere (set to -1), panel first, in table order.
struct Unwritten {
    Array array;
    const SlotInfo* info;
};
std::vector<Unwritten> unwrittenMeanings(const SlotMap& map);
// "panel moving (Moving=-1): not written", the words every report gives one.
std::string unwrittenText(const Unwritten& u);

}  // namespace host
