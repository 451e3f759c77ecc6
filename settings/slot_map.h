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

// The value that writes a meaning nowhere, and the highest slot a value may name.
inline constexpr int kOff = -1;
inline constexpr int kHighest = slot::kArraySize - 1;

struct SlotMap {
    // panel[i] is where slot::kPanel[i] is written, sound[i] where
    // slot::kSound[i] is; kOff: that meaning is never written.
    std::array<std::int16_t, slot::kPanel.size()> panel;
    std::array<std::int16_t, slot::kSound.size()> sound;

    bool operator==(const SlotMap&) const = default;
};

// The slot table's own numbers: what a file without the sections gives.
constexpr SlotMap defaultSlotMap() {
    SlotMap m{};
    for (std::size_t i = 0; i < slot::kPanel.size(); ++i)
        m.panel[i] = static_cast<std::int16_t>(slot::kPanel[i].slot);
    for (std::size_t i = 0; i < slot::kSound.size(); ++i)
        m.sound[i] = static_cast<std::int16_t>(slot::kSound[i].slot);
    return m;
}

// What one value asks for: a slot from 0 to kHighest, or kOff for "-1";
// nothing when it is neither (empty, not a decimal number, out of range).
std::optional<int> slotValue(std::string_view text);

// The text a settings file gives [section] key, empty when it has none.
using SlotLookup = std::function<std::string(std::string_view section, std::string_view key)>;

// The mapping a file gives. A meaning whose value is missing or no slot
// value stays at its default. Meanings that would share a slot of one array
// go back to their defaults, and again until no two share one; a meaning at
// its default slot never moves, and defaults are distinct, so this ends with
// every slot written by at most one meaning.
SlotMap resolveSlotMap(const SlotLookup& valueOf);

}  // namespace slotmap
