#include "host/lint/slot_overlap.h"

#include <algorithm>
#include <charconv>

#include "ini/encoding.h"
#include "ini/ini.h"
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

std::string addSlotsOf(std::string_view text, std::string_view source, UsedSlots& to) {
    const auto values = lintedValues(text);
    // lintedValues holds only keys of doorctl's table, its slot keys among them.
    const bool doorctl = !values.empty();
    std::size_t taken = 0;
    if (doorctl) {
        const slotmap::SlotMap map = slotMapOf(values);
        const auto add = [&](const auto& table, const auto& slots,
                             std::map<int, std::string>& into) {
            for (std::size_t i = 0; i < table.size(); ++i) {
                if (slots[i] == slotmap::kOff) continue;
                into.emplace(slots[i], std::string(source) + "'s " + std::string(table[i].key));
                ++taken;
            }
        };
        add(slot::kPanel, map.panel, to.panel);
        add(slot::kSound, map.sound, to.sound);
        return "--against " + std::string(source) +
               ": a doorctl settings file: every slot its mapping writes, its defaults too (" +
               std::to_string(taken) + ")";
    }
    // Another plugin's file: what its [Panel] and [Sound] keys name, whatever
    // their names; doorctl's defaults are nothing to it.
    const std::string decoded = ini::decode(text);
    ini::scan(decoded, [&](const ini::Line& l) {
        if (l.kind != ini::Kind::key || !l.value) return;
        const bool panel = ini::sameName(l.section, slotmap::kPanelSection);
        if (!panel && !ini::sameName(l.section, slotmap::kSoundSection)) return;
        const std::optional<int> slot = slotmap::slotValue(*l.value, slot::kMaxArraySize);
        if (!slot || *slot == slotmap::kOff) return;
        auto& into = panel ? to.panel : to.sound;
        if (into.emplace(*slot, std::string(source) + "'s " + std::string(l.name)).second) ++taken;
    });
    return "--against " + std::string(source) +
           ": not a doorctl settings file (no key of doorctl's): only the slots its [Panel] and "
           "[Sound] keys name (" +
           std::to_string(taken) + ")";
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
