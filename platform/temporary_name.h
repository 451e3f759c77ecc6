// The names of the temporary files a settings file is written through: the
// file's own name, a dot, six random letters or digits, then ".tmp" (say
// "doorctl.ini.Q7f3Kz.tmp"). Both platforms make and recognise the same
// names, so a leftover is known as ours by its name alone, and no name a
// person gives a copy ("doorctl.ini.backup") is ever taken for one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace profile::temporary_name {

inline constexpr std::string_view kSuffix = ".tmp";
inline constexpr std::size_t kRandomCharacters = 6;

// What the random part is drawn from.
inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// How much longer a temporary file's path is than the settings file's.
inline constexpr std::size_t kExtraLength = 1 + kRandomCharacters + kSuffix.size();

// The template that mkstemps fills in: the path, ".XXXXXX", the suffix.
inline std::string pattern(std::string_view path) {
    std::string out(path);
    out += '.';
    out.append(kRandomCharacters, 'X');
    out += kSuffix;
    return out;
}

inline bool sameLetter(char a, char b, bool ignoreCase) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return ignoreCase ? lower(a) == lower(b) : a == b;
}

// Whether `candidate` (a file name, no folder) names a temporary file of the
// settings file named `name`. Windows matches names in any letter case.
inline bool isTemporaryOf(std::string_view name, std::string_view candidate, bool ignoreCase) {
    if (candidate.size() != name.size() + kExtraLength) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!sameLetter(name[i], candidate[i], ignoreCase)) return false;
    }
    if (candidate[name.size()] != '.') return false;
    const std::string_view random = candidate.substr(name.size() + 1, kRandomCharacters);
    if (random.find_first_not_of(kAlphabet) != std::string_view::npos) return false;
    const std::string_view suffix = candidate.substr(name.size() + 1 + kRandomCharacters);
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (!sameLetter(kSuffix[i], suffix[i], ignoreCase)) return false;
    }
    return true;
}

}  // namespace profile::temporary_name
