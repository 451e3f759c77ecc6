/*
 * Records which slots are in use and by whom, then looks up each slot of a settings file's mapping
 * there. The users come from a typed list or from another settings file, and both ways may add to
 * the same UsedSlots in turn. Insertion never replaces an entry, so the first user recorded for a
 * slot is the one a warning names. The overlap check only reads the maps, so they must be filled
 * before it runs.
 */
#include "host/lint/slot_overlap.h"

#include <algorithm>
#include <charconv>

#include "ini/encoding.h"
#include "ini/ini.h"
#include "po/messages.h"
#include "settings/slot_map.h"

namespace host {
namespace {

// Off is a value a slot key may have, but it names no slot to be shared, so it is refused here
// like text that is no slot at all.
std::optional<int> slotNumber(std::string_view text) {
    const std::optional<int> slot = slotmap::slotValue(text, slot::kMaxArraySize);
    if (!slot || *slot == slotmap::kOff) return std::nullopt;
    return slot;
}

}  // namespace

// Slots are added item by item, so when a later item is wrong, `to` already holds those before it.
std::optional<std::string> addSlotList(std::string_view list, UsedSlots& to) {
    // Outlives the item that set it: in "panel:20,200-210" the range has no prefix and still goes
    // to the panel. It is null only until the first prefix is seen.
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
            return messages::trf("the list starts with %s: name the array first (panel: or sound:)",
                                 quoted);
        const std::size_t dash = item.find('-');
        const std::optional<int> first = slotNumber(item.substr(0, dash));
        // A single number is a range of one: "20" gives first and last 20, while "200-210" gives
        // eleven slots, both ends included. A range written backwards, such as "210-200", is
        // refused below.
        const std::optional<int> last =
            dash == std::string_view::npos ? first : slotNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first)
            return messages::trf("%s is not a slot (0 to %d) or a range of slots such as 200-210",
                                 quoted, slotmap::kHighest);
        for (int s = *first; s <= *last; ++s)
            array->emplace(s, messages::tr("the vehicle (--slots)"));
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
            // `slots` runs parallel to `table`: slots[i] is where the mapping puts the meaning
            // table[i], so the two must keep the same order.
            for (std::size_t i = 0; i < table.size(); ++i) {
                if (slots[i] == slotmap::kOff) continue;
                into.emplace(slots[i], messages::trf("%s's %s", source, table[i].key));
                ++taken;
            }
        };
        add(slot::kPanel, map.panel, to.panel);
        add(slot::kSound, map.sound, to.sound);
        return messages::trf(
            "--against %s: a doorctl settings file: every slot its mapping writes, its defaults "
            "too (%d)",
            source, taken);
    }
    // Another plugin's file: what its [Panel] and [Sound] keys name, whatever
    // their names; doorctl's defaults are nothing to it.
    const std::string decoded = ini::decode(text);
    ini::scan(decoded, [&](const ini::Line& l) {
        if (l.kind != ini::Kind::key || !l.value) return;
        const bool panel = ini::sameName(l.section, slotmap::kPanelSection);
        if (!panel && !ini::sameName(l.section, slotmap::kSoundSection)) return;
        // Nothing is known of the other plugin's keys, so one whose value is not a slot is passed
        // over without a word.
        const std::optional<int> slot = slotmap::slotValue(*l.value, slot::kMaxArraySize);
        if (!slot || *slot == slotmap::kOff) return;
        auto& into = panel ? to.panel : to.sound;
        // Only a slot new to the map is counted: two keys on slot 30 add 1, and a slot --slots has
        // already given adds nothing.
        if (into.emplace(*slot, messages::trf("%s's %s", source, l.name)).second) ++taken;
    });
    return messages::trf(
        "--against %s: not a doorctl settings file (no key of doorctl's): only the slots its "
        "[Panel] and [Sound] keys name (%d)",
        source, taken);
}

std::vector<LintFinding> slotOverlaps(std::string_view text, const UsedSlots& used) {
    const auto values = lintedValues(text);
    const auto lines = lintedLines(text);
    // The mapping includes defaults, so a key the file leaves out can still overlap.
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
                           moved ? messages::trf("%s is on %s slot %d, which %s writes too: the "
                                                 "slot would flicker between the two values",
                                                 table[i].key, array, slots[i], it->second)
                                 : messages::trf("%s is on %s slot %d (by default), which %s "
                                                 "writes too: the slot would flicker between the "
                                                 "two values",
                                                 table[i].key, array, slots[i], it->second)});
        }
    };
    // Each array is checked against its own users alone: panel slot 20 and sound slot 20 are
    // different slots.
    check(slot::kPanel, map.panel, used.panel, messages::trc("array", "panel"));
    check(slot::kSound, map.sound, used.sound, messages::trc("array", "sound"));
    return out;
}

}  // namespace host
