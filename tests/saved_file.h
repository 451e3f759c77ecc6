// What the settings file the plugin writes should hold, built from the key
// table's sections, names, defaults and order, not by the writer: each section
// that has saved keys, in kSettingSections' order, then its saved keys as
// name=value in the table's order. Tests name only the values they set.
// library_load_test.cpp holds the one literal copy of the file, so a change
// of its form shows there whatever this builds.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/keys.h"

namespace saved_file {

// Values written in place of the defaults, by key name.
using Values = std::map<std::string_view, std::string>;

// Each section with its "name=value" lines, in the order the file has them.
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

inline Sections sections(const Values& given = {}) {
    for (const auto& [name, value] : given) {
        bool saved = false;
        for (const SettingKey& k : kSettingKeys) saved = saved || (k.saved && k.name == name);
        // A value for a key the file never holds would make no difference.
        if (!saved) throw std::invalid_argument("no saved key " + std::string(name));
    }
    Sections out;
    for (std::string_view section : kSettingSections) {
        std::vector<std::string> lines;
        for (const SettingKey& k : kSettingKeys) {
            if (k.section != section || !k.saved) continue;
            const auto it = given.find(k.name);
            const std::string value = it != given.end() ? it->second
                                      : k.isInt         ? std::to_string(k.intDefault)
                                                        : std::string(k.textDefault);
            lines.push_back(std::string(k.name) + "=" + value);
        }
        if (!lines.empty()) out.emplace_back(section, std::move(lines));
    }
    return out;
}

// The file's text, each line ended by `eol`: a file the plugin creates ends
// its lines in CR LF, one it adds to keeps the file's own line ends.
inline std::string text(const Values& given = {}, std::string_view eol = "\r\n") {
    std::string out;
    for (const auto& [section, lines] : sections(given)) {
        out += "[" + section + "]";
        out += eol;
        for (const std::string& line : lines) {
            out += line;
            out += eol;
        }
    }
    return out;
}

}  // namespace saved_file
