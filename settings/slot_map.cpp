#include "settings/slot_map.h"

#include <charconv>

namespace slotmap {

std::optional<int> slotValue(std::string_view text) {
    if (text == "-1") return kOff;
    // Digits only: a sign, a space or a trailing comment makes it no slot.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text[0] == '-')
        return std::nullopt;
    if (value > kHighest) return std::nullopt;
    return value;
}

namespace {

// One array's meanings: chosen values in, resolved slots out.
template <std::size_t N>
void resolveArray(const std::array<slot::Info, N>& table, std::string_view section,
                  const SlotLookup& valueOf, std::array<std::int16_t, N>& out) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<int> chosen = slotValue(valueOf(section, table[i].key));
        out[i] = static_cast<std::int16_t>(chosen ? *chosen : table[i].slot);
    }
    // Each round sends at least one moved meaning home, so N rounds suffice.
    for (std::size_t round = 0; round < N; ++round) {
        std::array<bool, N> home{};
        bool any = false;
        for (std::size_t i = 0; i < N; ++i) {
            if (out[i] == kOff || out[i] == table[i].slot) continue;
            for (std::size_t j = 0; j < N; ++j) {
                if (j != i && out[j] == out[i]) home[i] = any = true;
            }
        }
        if (!any) return;
        for (std::size_t i = 0; i < N; ++i) {
            if (home[i]) out[i] = static_cast<std::int16_t>(table[i].slot);
        }
    }
}

}  // namespace

SlotMap resolveSlotMap(const SlotLookup& valueOf) {
    SlotMap m{};
    resolveArray(slot::kPanel, kPanelSection, valueOf, m.panel);
    resolveArray(slot::kSound, kSoundSection, valueOf, m.sound);
    return m;
}

}  // namespace slotmap
