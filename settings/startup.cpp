// The settings step that runs once when the library is loaded.
#include <optional>
#include <string>

#include "platform/profile.h"
#include "settings/settings.h"

std::string settingsPathFor(std::string_view libraryPath) {
    const std::size_t separator = libraryPath.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view name = libraryPath.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    const std::size_t stemEnd = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string path{libraryPath.substr(0, nameStart + stemEnd)};
    path += ".ini";
    return path;
}

void settingsStartUp(const void* module) {
    // Never guess a path: a truncated or missing one could read or create a
    // file somewhere unrelated.
    const std::optional<std::string> library = profile::ownLibraryPath(module);
    if (library) settingsStartUpFrom(settings(), *library);
}

void settingsStartUpFrom(Settings& s, std::string_view libraryPath) {
    const std::string path = settingsPathFor(libraryPath);
    // What a write cut short by a crash or a kill left beside the file.
    profile::removeLeftovers(path);
    if (s.tryLoad(path)) return;
    s.transfer(s.lastPath, Direction::save);
}
