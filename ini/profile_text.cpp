#include "ini/profile_text.h"

#include "ini/encoding.h"
#include "ini/ini.h"

namespace ini {

std::int32_t readInt(const std::optional<std::string_view>& text, std::string_view section,
                     std::string_view key, std::int32_t fallback) {
    if (!text) return fallback;
    const std::optional<std::string_view> value = find(*text, section, key);
    if (!value || value->empty()) return fallback;
    return parseInt(*value);
}

std::string readText(const std::optional<std::string_view>& text, std::string_view section,
                     std::string_view key, std::string_view fallback) {
    const std::optional<std::string_view> value = text ? find(*text, section, key) : std::nullopt;
    const std::string_view result = value ? *value : textDefault(fallback);
    return std::string{result.substr(0, kMaxText)};
}

std::string writeTexts(std::string file, const std::vector<KeyText>& entries) {
    const Encoding encoding = encodingOf(file);
    std::string text = decode(file);
    for (const KeyText& entry : entries) text = update(text, entry.section, entry.key, entry.text);
    return encode(text, encoding);
}

}  // namespace ini
