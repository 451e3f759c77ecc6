#include "settings/settings.h"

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
}

namespace settings_detail {

Settings* instance = nullptr;

Settings& construct() {
    static Settings object{""};
    instance = &object;
    return object;
}

}  // namespace settings_detail
