// Reading and writing the settings file, key by key as the key table lists them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "settings/keys.h"
#include "settings/settings.h"

void Settings::transfer(const std::string& path, Direction direction) {
    if (direction == Direction::load)
        load(path);
    else
        save(path);
}

// The table's names are string literals, so data() is terminated.
void Settings::load(const std::string& path) {
    // Every key in one read, each falling back on its value in effect: one
    // reading of the file where the platform's table promises it
    // (platform/profile.h).
    std::vector<profile::KeyRead> read;
    for (const SettingKey& k : kSettingKeys) {
        read.push_back({k.section.data(), k.name.data(), k.isInt, k.isInt ? this->*k.intField : 0,
                        k.isInt ? std::string() : this->*k.textField});
    }
    // Then the arrays' declared sizes and the slot values, as texts: a
    // value that is no number must leave its meaning alone, which an
    // integer read cannot tell.
    read.push_back({slotmap::kPanelSection.data(), slotmap::kSizeKey.data(), false, 0, PanelSlots});
    read.push_back({slotmap::kSoundSection.data(), slotmap::kSizeKey.data(), false, 0, SoundSlots});
    for (std::size_t i = 0; i < Panel.size(); ++i)
        read.push_back(
            {slotmap::kPanelSection.data(), slot::kPanel[i].key.data(), false, 0, Panel[i]});
    for (std::size_t i = 0; i < Sound.size(); ++i)
        read.push_back(
            {slotmap::kSoundSection.data(), slot::kSound[i].key.data(), false, 0, Sound[i]});
    profile::readKeys(path, read);
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& k = kSettingKeys[i];
        if (k.isInt)
            this->*k.intField = read[i].number;
        else
            this->*k.textField = std::move(read[i].text);
    }
    std::size_t next = kSettingKeys.size();
    PanelSlots = std::move(read[next++].text);
    SoundSlots = std::move(read[next++].text);
    for (std::string& text : Panel) text = std::move(read[next++].text);
    for (std::string& text : Sound) text = std::move(read[next++].text);
    resolveSlots();
}

void Settings::save(const std::string& path) const {
    // Saved keys are gathered and written in one go, in the table's order.
    std::vector<profile::KeyText> saved;
    for (const SettingKey& k : kSettingKeys) {
        if (!k.saved) continue;
        saved.push_back({k.section.data(), k.name.data(),
                         k.isInt ? std::to_string(this->*k.intField) : this->*k.textField});
    }
    profile::writeTexts(path, saved);
}

bool Settings::tryLoad(std::string path) {
    if (path.empty()) path = defaultPath;
    lastPath = std::move(path);
    if (!profile::exists(lastPath)) return false;
    transfer(lastPath, Direction::load);
    return true;
}
