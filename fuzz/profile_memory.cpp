#include "profile_memory.h"

#include "ini/encoding.h"
#include "ini/profile_text.h"
#include "platform/profile.h"

namespace profile_memory {
std::map<std::string, std::string>& files() {
    static std::map<std::string, std::string> all;
    return all;
}
}  // namespace profile_memory

namespace profile {
namespace {

std::optional<std::string> textOf(const std::string& path) {
    const auto it = profile_memory::files().find(path);
    if (it == profile_memory::files().end()) return std::nullopt;
    return ini::decode(it->second);
}

}  // namespace

void readKeys(const std::string& path, std::vector<KeyRead>& entries) {
    const std::optional<std::string> file = textOf(path);
    const std::optional<std::string_view> text =
        file ? std::optional<std::string_view>(*file) : std::nullopt;
    ini::readKeys(text, entries);
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    std::string& file = profile_memory::files()[path];
    file = ini::writeTexts(std::move(file), entries);
}

bool exists(const std::string& path) { return profile_memory::files().count(path) != 0; }

// Writes in memory are never cut short.
void removeLeftovers(const std::string&) {}

std::optional<std::string> ownLibraryPath(const void*) { return std::nullopt; }

}  // namespace profile
