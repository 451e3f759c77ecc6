// Which slot each meaning of the slot table goes to, as a settings file's
// [Panel] and [Sound] sections choose it. The plugin resolves this once per
// load; a desk tool that reads the same file resolves it the same way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "abi/slots.h"

namespace slotmap {

// Each key of these sections is a row's `key` in slot::kPanel or slot::kSound.
inline constexpr std::string_view kPanelSection = "Panel";
inline constexpr std::string_view kSoundSection = "Sound";

// The key of each section that declares how many slots the host's array
// holds, for a host known to give more than the least: from the least
// (slot::kMinPanelSize, slot::kMinSoundSize, the default) to
// slot::kMaxArraySize. A slot value is valid below it.
inline constexpr std::string_view kSizeKey = "Slots";

// The value that writes a meaning nowhere, and the highest slot any
// declaration lets a value name.
inline constexpr int kOff = -1;
inline constexpr int kHighest = slot::kMaxArraySize - 1;

struct SlotMap {
    // panel[i] is where slot::kPanel[i] is written, sound[i] where
    // slot::kSound[i] is; kOff: that meaning is never written.
    std::array<std::int16_t, slot::kPanel.size()> panel;
    std::array<std::int16_t, slot::kSound.size()> sound;
    // How many slots the host's arrays hold, as declared (or the least):
    // every slot above is below these.
    std::int16_t panelSize = slot::kMinPanelSize;
    std::int16_t soundSize = slot::kMinSoundSize;

    bool operator==(const SlotMap&) const = default;
    // The same slots for every meaning, whatever the declared sizes.
    bool sameSlots(const SlotMap& o) const { return panel == o.panel && sound == o.sound; }
};

// The least array a section's slots must fit in.
constexpr int leastSize(std::string_view section) {
    return section == kPanelSection ? slot::kMinPanelSize : slot::kMinSoundSize;
}

// The slot table's own numbers: what a file without the sections gives.
constexpr SlotMap defaultSlotMap() {
    SlotMap m{};
    for (std::size_t i = 0; i < slot::kPanel.size(); ++i)
        m.panel[i] = static_cast<std::int16_t>(slot::kPanel[i].slot);
    for (std::size_t i = 0; i < slot::kSound.size(); ++i)
        m.sound[i] = static_cast<std::int16_t>(slot::kSound[i].slot);
    return m;
}

// What one value asks for: a slot from 0 to `size` - 1, or kOff for "-1";
// nothing when it is neither (empty, not a decimal number, out of range).
std::optional<int> slotValue(std::string_view text, int size);

// What a section's kSizeKey value declares: a size from the section's least
// to slot::kMaxArraySize; nothing when it is not one (empty, not a decimal
// number, out of range), and then the least holds.
std::optional<int> sizeValue(std::string_view text, std::string_view section);

// The text a settings file gives [section] key, empty when it has none.
using SlotLookup = std::function<std::string(std::string_view section, std::string_view key)>;

// The mapping a file gives. Each section's declared size comes first; a
// meaning whose value is missing or no slot value below that size stays at
// its default. Meanings that would share a slot of one array
// go back to their defaults, and again until no two share one; a meaning at
// its default slot never moves, and defaults are distinct, so this ends with
// every slot written by at most one meaning.
SlotMap resolveSlotMap(const SlotLookup& valueOf);

}  // namespace slotmap
