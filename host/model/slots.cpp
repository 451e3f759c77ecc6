/*
 * Translates between slot numbers, documented meanings and the words shown for them. The look-ups
 * read two rows side by side, the table of meanings for an array and the map's slot numbers for
 * the same array, where entry i of one belongs to entry i of the other. The text functions build
 * on these and pass meanings through the message catalogue, so a slot's label depends on both the
 * map and the language in use.
 */
#include "host/model/slots.h"

#include "po/messages.h"

namespace host {
std::span<const SlotInfo> documentedSlots(Array array) {
    if (array == Array::panel) return slot::kPanel;
    return slot::kSound;
}

namespace {
std::span<const std::int16_t> mapped(Array array, const SlotMap& map) {
    return array == Array::panel ? std::span<const std::int16_t>(map.panel)
                                 : std::span<const std::int16_t>(map.sound);
}
}  // namespace

const SlotInfo* slotInfo(Array array, int slot, const SlotMap& map) {
    // Several meanings can be switched off at once and all hold kOff, so searching for it would
    // wrongly return the first of them.
    if (slot == slotmap::kOff) return nullptr;
    const std::span<const SlotInfo> table = documentedSlots(array);
    const std::span<const std::int16_t> at = mapped(array, map);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // When two meanings share a slot, the one earlier in the table gives the name.
        if (at[i] == slot) return &table[i];
    }
    return nullptr;
}

int slotOf(Array array, int home, const SlotMap& map) {
    const std::span<const SlotInfo> table = documentedSlots(array);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The table holds default slots and the map the current ones: if a meaning's home is 17
        // and the map puts it at 40, the result is 40.
        if (table[i].slot == home) return mapped(array, map)[i];
    }
    return home;
}

const SlotInfo* meaningByAlias(Array array, std::string_view alias) {
    for (const SlotInfo& s : documentedSlots(array)) {
        if (s.alias == alias) return &s;
    }
    return nullptr;
}

std::string soundValueText(std::int32_t value) {
    const std::string_view word = sound::wordOf(value);
    return word.empty() ? std::to_string(value) : std::string(word);
}

std::string panelValueText(std::int32_t value) {
    if (value == 0) return "off";
    if (value == 1) return "on";
    return std::to_string(value);
}

std::string valueText(Array array, std::int32_t value) {
    return array == Array::panel ? panelValueText(value) : soundValueText(value);
}

std::string shownMeaning(const SlotInfo& info) {
    return messages::trc("slot meaning", info.meaning);
}

std::string shownLabel(const SlotInfo& info) { return messages::trc("slot label", info.label); }

std::string slotLabel(Array array, int slot, const SlotMap& map) {
    const SlotInfo* info = slotInfo(array, slot, map);
    if (array == Array::panel)
        return info ? messages::trf("panel %d %s", slot, shownMeaning(*info))
                    : messages::trf("panel %d", slot);
    return info ? messages::trf("sound %d %s", slot, shownMeaning(*info))
                : messages::trf("sound %d", slot);
}

std::vector<Unwritten> unwrittenMeanings(const SlotMap& map) {
    std::vector<Unwritten> out;
    for (const Array array : {Array::panel, Array::sound}) {
        const std::span<const SlotInfo> table = documentedSlots(array);
        const std::span<const std::int16_t> at = mapped(array, map);
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The entry points into the table of meanings, not into the map, so it does not depend
            // on how long the map lives.
            if (at[i] == slotmap::kOff) out.push_back({array, &table[i]});
        }
    }
    return out;
}

std::string unwrittenText(const Unwritten& u) {
    return u.array == Array::panel
               ? messages::trf("panel %s (%s=-1): not written", shownMeaning(*u.info), u.info->key)
               : messages::trf("sound %s (%s=-1): not written", shownMeaning(*u.info), u.info->key);
}

}  // namespace host
