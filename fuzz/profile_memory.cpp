#include "profile_memory.h"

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

std::optional<std::string_view> textOf(const std::string& path) {
    const auto it = profile_memory::files().find(path);
    if (it == profile_memory::files().end()) return std::nullopt;
    return std::string_view(it->second);
}

}  // namespace

std::int32_t readInt(const std::string& path, const char* section, const char* key,
                     std::int32_t fallback) {
    return ini::readInt(textOf(path), section, key, fallback);
}

std::string readText(const std::string& path, const char* section, const char* key,
                     const std::string& fallback) {
    return ini::readText(textOf(path), section, key, fallback);
}

void writeText(const std::string& path, const char* section, const char* key,
               const std::string& text) {
    writeTexts(path, {{section, key, text}});
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    std::string& file = profile_memory::files()[path];
    file = ini::writeTexts(std::move(file), entries);
}

bool exists(const std::string& path) { return profile_memory::files().count(path) != 0; }

std::optional<std::string> ownLibraryPath(const void*) { return std::nullopt; }

}  // namespace profile
