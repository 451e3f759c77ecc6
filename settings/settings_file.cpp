// The settings file: its key table and the order in which it is read and written.
#include <cstdint>
#include <string>
#include <utility>

#include "platform/profile.h"
#include "settings/settings.h"

namespace {

void transferInt(Direction direction, const std::string& path, const char* section,
                 const char* key, std::int32_t& field) {
    if (direction == Direction::load) {
        field = profile::readInt(path, section, key, field);
    } else {
        profile::writeText(path, section, key, std::to_string(field));
    }
}

void transferText(Direction direction, const std::string& path, const char* section,
                  const char* key, std::string& field) {
    if (direction == Direction::load) {
        field = profile::readText(path, section, key, field);
    } else {
        profile::writeText(path, section, key, field);
    }
}

}  // namespace

void Settings::transfer(const std::string& path, Direction direction) {
    const bool loading = direction == Direction::load;
    // "doorlock" and "ReOpen" are read but never written: a file the plugin
    // creates does not switch re-opening on or pin the interlock.
    transferInt(direction, path, "DATA", "closetime", closetime);
    if (loading) transferInt(direction, path, "DATA", "doorlock", doorlock);
    transferInt(direction, path, "DATA", "DoorNum", DoorNum);
    transferInt(direction, path, "DATA", "DIR", DIR);
    transferText(direction, path, "Key", "DoorL", DoorL);
    transferText(direction, path, "Key", "DoorR", DoorR);
    transferText(direction, path, "Key", "DoorC", DoorC);
    transferText(direction, path, "Key", "DoorCar", DoorCar);
    if (loading) transferText(direction, path, "Key", "ReOpen", ReOpen);
}

bool Settings::tryLoad(std::string path) {
    if (path.empty()) path = defaultPath;
    lastPath = std::move(path);
    if (!profile::exists(lastPath)) return false;
    transfer(lastPath, Direction::load);
    return true;
}
