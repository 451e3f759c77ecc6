/*
 * Fills a settings object with defaults, then with what a file gives, and turns the slot texts
 * into the numbers the frame stores by. The constructor runs both steps, so a missing file leaves
 * the defaults standing. setDefaults and load both end in resolveSlots, which derives slots,
 * slotForm and offWrites from the Panel, Sound, PanelSlots and SoundSlots texts; code that changes
 * those texts must call it again, or the derived values go stale.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "settings/keys.h"

Settings::Settings(std::string path) {
    setDefaults();
    tryLoad(std::move(path));
}

void Settings::setDefaults() {
    for (const SettingKey& k : kSettingKeys) {
        if (k.isInt)
            this->*k.intField = k.intDefault;
        else
            this->*k.textField = std::string(k.textDefault);
    }
    Panel = {};
    Sound = {};
    PanelSlots.clear();
    SoundSlots.clear();
    resolveSlots();
}

void Settings::resolveSlots() {
    slots = slotmap::resolveSlotMap([this](std::string_view section, std::string_view key) {
        const bool panel = section == slotmap::kPanelSection;
        if (key == slotmap::kSizeKey) return panel ? PanelSlots : SoundSlots;
        const auto find = [key](const auto& table, const auto& texts) {
            for (std::size_t i = 0; i < table.size(); ++i) {
                if (table[i].key == key) return texts[i];
            }
            return std::string();
        };
        return panel ? find(slot::kPanel, Panel) : find(slot::kSound, Sound);
    });
    const auto count = [this](std::int16_t wanted) {
        return std::count(slots.panel.begin(), slots.panel.end(), wanted) +
               std::count(slots.sound.begin(), slots.sound.end(), wanted);
    };
    const auto meanings = static_cast<std::ptrdiff_t>(slots.panel.size() + slots.sound.size());
    // A declared size alone moves nothing: the frame keeps its fixed form.
    slotForm = slots.sameSlots(slotmap::defaultSlotMap()) ? SlotForm::fixed
               : count(slotmap::kOff) == meanings         ? SlotForm::allOff
               : count(slotmap::kOff) > 0                 ? SlotForm::movedSomeOff
                                                          : SlotForm::moved;
    const auto offWritesOf = [](const auto& moved, auto& stores) {
        std::int8_t first = -1;
        int next = slotmap::kOff;
        // Runs backwards so that an off meaning takes the slot of the next one on: {-1, 5, -1, 7,
        // -1} becomes {5, 5, 7, 7, -1} and first ends as 1.
        for (std::size_t i = moved.size(); i-- > 0;) {
            if (moved[i] != slotmap::kOff) {
                next = moved[i];
                first = static_cast<std::int8_t>(i);
            }
            stores[i] = static_cast<std::int16_t>(next);
        }
        // The tail after the last meaning on takes the first one's slot, here giving {5, 5, 7, 7,
        // 5}; that last store overwrites slot 5, hence the repeat of index 1. With nothing on, the
        // entries stay -1.
        for (std::int16_t& at : stores)
            if (at == slotmap::kOff && first >= 0) at = moved[static_cast<std::uint8_t>(first)];
        return first;
    };
    offWrites.panelAgain = offWritesOf(slots.panel, offWrites.panel);
    offWrites.soundAgain = offWritesOf(slots.sound, offWrites.sound);
}

namespace settings_detail {

Settings* instance = nullptr;

Settings& construct() {
    static Settings object{""};
    instance = &object;
    return object;
}

}  // namespace settings_detail
