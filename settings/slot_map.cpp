#include "settings/slot_map.h"

#include <charconv>

namespace slotmap {

namespace {

// Digits only: a sign, a space or a trailing comment makes it no number.
std::optional<int> plainNumber(std::string_view text) {
    if (text.empty() || text.size() > 3 || text[0] == '-') return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> slotValue(std::string_view text, int size) {
    if (text == "-1") return kOff;
    const std::optional<int> value = plainNumber(text);
    if (!value || *value >= size) return std::nullopt;
    return value;
}

std::optional<int> sizeValue(std::string_view text, std::string_view section) {
    const std::optional<int> value = plainNumber(text);
    if (!value || *value < leastSize(section) || *value > slot::kMaxArraySize) return std::nullopt;
    return value;
}

namespace {

// One array's meanings: chosen values in, resolved slots out, within `size`.
template <std::size_t N>
void resolveArray(const std::array<slot::Info, N>& table, std::string_view section,
                  const SlotLookup& valueOf, int size, std::array<std::int16_t, N>& out) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<int> chosen = slotValue(valueOf(section, table[i].key), size);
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
    const auto size = [&](std::string_view section) {
        return static_cast<std::int16_t>(
            sizeValue(valueOf(section, kSizeKey), section).value_or(leastSize(section)));
    };
    m.panelSize = size(kPanelSection);
    m.soundSize = size(kSoundSection);
    resolveArray(slot::kPanel, kPanelSection, valueOf, m.panelSize, m.panel);
    resolveArray(slot::kSound, kSoundSection, valueOf, m.soundSize, m.sound);
    return m;
}

}  // namespace slotmap
