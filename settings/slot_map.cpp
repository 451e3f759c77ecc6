#include "settings/slot_map.h"

#include <algorithm>
#include <charconv>

#include "ini/profile_text.h"

namespace slotmap {

namespace {

// Digits only: a sign, a space or a trailing comment makes it no number.
// Leading zeros count for nothing ("0100" is 100) within the longest text a
// key gives; a number past any slot or size reads as kTooLarge.
constexpr int kTooLarge = 1000;
std::optional<int> plainNumber(std::string_view text) {
    if (text.empty() || text.size() > ini::kMaxText) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const std::size_t zeros = std::min(text.find_first_not_of('0'), text.size() - 1);
    text.remove_prefix(zeros);
    if (text.size() > 3) return kTooLarge;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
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
    // A declaration is written as the size it is: no leading zeros.
    if (text.size() > 3) return std::nullopt;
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
