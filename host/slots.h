// The panel and sound slots of the door plugin interface, with the words a
// trace uses for them. These numbers are the interface, not one plugin's
// internals: every plugin of this kind writes exactly these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

// Sizes of the arrays the host hands to Elapse: above the highest slot
// (238 and 160).
inline constexpr int kPanelSize = 256;
inline constexpr int kSoundSize = 256;

enum class Array { panel, sound };

struct SlotInfo {
    int slot;
    std::string_view alias;    // kebab-case name usable in scenarios
    std::string_view meaning;  // what a 1 (panel) or a command (sound) means
    bool cue;                  // a one-shot sound cue (as opposed to a continuous sound)
};

std::span<const SlotInfo> documentedSlots(Array array);
// The slot's description, or nullptr when the interface does not define it.
const SlotInfo* slotInfo(Array array, int slot);
// The slot called `alias`, or -1.
int slotByAlias(Array array, std::string_view alias);

// The documented sound commands.
inline constexpr std::int32_t kSoundStop = -10000;
inline constexpr std::int32_t kSoundLoop = 0;
inline constexpr std::int32_t kSoundOnce = 1;
inline constexpr std::int32_t kSoundKeep = 2;
bool isSoundCommand(std::int32_t value);
// "play once", "play looped", "stop", "keep", or the number.
std::string soundValueText(std::int32_t value);
// "on", "off", or the number.
std::string panelValueText(std::int32_t value);
std::string valueText(Array array, std::int32_t value);

// "panel 201 left side released" / "sound 155 release cue" / "panel 17".
std::string slotLabel(Array array, int slot);

}  // namespace host
