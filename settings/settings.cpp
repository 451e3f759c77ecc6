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

Settings& settings() {
    static Settings instance{""};
    return instance;
}
