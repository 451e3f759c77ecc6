// The panel and sound slots as a host reports them: lookups over the
// interface's slot table (abi/slots.h) and the words a trace uses for values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "abi/slots.h"

namespace host {

// Sizes of the arrays the host hands to Elapse: above the highest slot.
inline constexpr int kPanelSize = slot::kArraySize;
inline constexpr int kSoundSize = slot::kArraySize;

enum class Array { panel, sound };

using SlotInfo = slot::Info;

std::span<const SlotInfo> documentedSlots(Array array);
// The slot's description, or nullptr when the interface does not define it.
const SlotInfo* slotInfo(Array array, int slot);
// The slot called `alias`, or -1.
int slotByAlias(Array array, std::string_view alias);

// The command's word ("play-once", "play-looped", "stop", "keep"), as
// scenarios spell it, or the number.
std::string soundValueText(std::int32_t value);
// "on", "off", or the number.
std::string panelValueText(std::int32_t value);
std::string valueText(Array array, std::int32_t value);

// "panel 201 left side released" / "sound 155 release cue" / "panel 17".
std::string slotLabel(Array array, int slot);

}  // namespace host
