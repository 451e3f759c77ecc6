#include "settings/settings.h"

#include <utility>

Settings::Settings(std::string path) {
    setDefaults();
    tryLoad(std::move(path));
}

void Settings::setDefaults() {
    closetime = 5000;
    doorlock = 1;
    DoorNum = 3;
    DIR = 1;
    DoorR = "F";
    DoorC = "E";
    DoorL = "D";
    DoorCar = "G";
    ReOpen = "Z";
}

namespace settings_detail {

Settings* instance = nullptr;

Settings& construct() {
    static Settings object{""};
    instance = &object;
    return object;
}

}  // namespace settings_detail
