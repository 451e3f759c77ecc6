// Reading and writing the settings file, key by key as the key table lists them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "settings/keys.h"
#include "settings/settings.h"

void Settings::transfer(const std::string& path, Direction direction) {
    // The table's names are string literals, so data() is terminated.
    if (direction == Direction::load) {
        for (const SettingKey& k : kSettingKeys) {
            const char* section = k.section.data();
            const char* key = k.name.data();
            if (k.isInt)
                this->*k.intField = profile::readInt(path, section, key, this->*k.intField);
            else
                this->*k.textField = profile::readText(path, section, key, this->*k.textField);
        }
        return;
    }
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
