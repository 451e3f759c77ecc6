// The settings file: its key table and the order in which it is read and written.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "settings/settings.h"

namespace {

// Saved keys are gathered and written in one go, in the table's order.
using SavedKeys = std::vector<profile::KeyText>;

void transferInt(Direction direction, const std::string& path, const char* section, const char* key,
                 std::int32_t& field, SavedKeys& saved) {
    if (direction == Direction::load) {
        field = profile::readInt(path, section, key, field);
    } else {
        saved.push_back({section, key, std::to_string(field)});
    }
}

void transferText(Direction direction, const std::string& path, const char* section,
                  const char* key, std::string& field, SavedKeys& saved) {
    if (direction == Direction::load) {
        field = profile::readText(path, section, key, field);
    } else {
        saved.push_back({section, key, field});
    }
}

}  // namespace

void Settings::transfer(const std::string& path, Direction direction) {
    const bool loading = direction == Direction::load;
    SavedKeys saved;
    // "doorlock" and "ReOpen" are read but never written: a file the plugin
    // creates does not switch re-opening on or pin the interlock.
    transferInt(direction, path, "DATA", "closetime", closetime, saved);
    if (loading) transferInt(direction, path, "DATA", "doorlock", doorlock, saved);
    transferInt(direction, path, "DATA", "DoorNum", DoorNum, saved);
    transferInt(direction, path, "DATA", "DIR", DIR, saved);
    transferText(direction, path, "Key", "DoorL", DoorL, saved);
    transferText(direction, path, "Key", "DoorR", DoorR, saved);
    transferText(direction, path, "Key", "DoorC", DoorC, saved);
    transferText(direction, path, "Key", "DoorCar", DoorCar, saved);
    if (loading) transferText(direction, path, "Key", "ReOpen", ReOpen, saved);
    if (!loading) profile::writeTexts(path, saved);
}

bool Settings::tryLoad(std::string path) {
    if (path.empty()) path = defaultPath;
    lastPath = std::move(path);
    if (!profile::exists(lastPath)) return false;
    transfer(lastPath, Direction::load);
    return true;
}
