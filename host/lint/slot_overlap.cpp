#include "host/lint/slot_overlap.h"

#include <charconv>

#include "settings/slot_map.h"

namespace host {
namespace {

std::optional<int> slotNumber(std::string_view text) {
    const std::optional<int> slot = slotmap::slotValue(text, slot::kMaxArraySize);
    if (!slot || *slot == slotmap::kOff) return std::nullopt;
    return slot;
}

}  // namespace

std::optional<std::string> addSlotList(std::string_view list, UsedSlots& to) {
    std::map<int, std::string>* array = nullptr;
    while (true) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        for (const auto& [prefix, target] :
             {std::pair{std::string_view("panel:"), &to.panel}, {"sound:", &to.sound}}) {
            if (item.substr(0, prefix.size()) == prefix) {
                array = target;
                item.remove_prefix(prefix.size());
            }
        }
        const std::string quoted = "\"" + std::string(item) + "\"";
        if (array == nullptr)
            return "the list starts with " + quoted + ": name the array first (panel: or sound:)";
        const std::size_t dash = item.find('-');
        const std::optional<int> first = slotNumber(item.substr(0, dash));
        const std::optional<int> last =
            dash == std::string_view::npos ? first : slotNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first)
            return quoted + " is not a slot (0 to " + std::to_string(slotmap::kHighest) +
                   ") or a range of slots such as 200-210";
        for (int s = *first; s <= *last; ++s) array->emplace(s, "the vehicle (--slots)");
        if (comma == std::string_view::npos) return std::nullopt;
        list.remove_prefix(comma + 1);
    }
}

void addSlotsOf(std::string_view text, std::string_view source, UsedSlots& to) {
    const slotmap::SlotMap map = slotMapOf(lintedValues(text));
    for (std::size_t i = 0; i < map.panel.size(); ++i) {
        if (map.panel[i] != slotmap::kOff)
            to.panel.emplace(map.panel[i],
                             std::string(source) + "'s " + std::string(slot::kPanel[i].key));
    }
    for (std::size_t i = 0; i < map.sound.size(); ++i) {
        if (map.sound[i] != slotmap::kOff)
            to.sound.emplace(map.sound[i],
                             std::string(source) + "'s " + std::string(slot::kSound[i].key));
    }
}

std::vector<LintFinding> slotOverlaps(std::string_view text, const UsedSlots& used) {
    const auto values = lintedValues(text);
    const auto lines = lintedLines(text);
    const slotmap::SlotMap map = slotMapOf(values);
    std::vector<LintFinding> out;
    const auto check = [&](const auto& table, const auto& slots, const auto& taken,
                           std::string_view array) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto it = taken.find(slots[i]);
            if (slots[i] == slotmap::kOff || it == taken.end()) continue;
            const bool moved = slots[i] != table[i].slot;
            const auto line = lines.find(table[i].key);
            out.push_back({LintFinding::warning, moved && line != lines.end() ? line->second : 0,
                           std::string(table[i].key) + " is on " + std::string(array) + " slot " +
                               std::to_string(slots[i]) + (moved ? "" : " (by default)") +
                               ", which " + it->second +
                               " writes too: the slot would flicker between the two values"});
        }
    };
    check(slot::kPanel, map.panel, used.panel, "panel");
    check(slot::kSound, map.sound, used.sound, "sound");
    return out;
}

}  // namespace host
