#include "ini/profile_text.h"

#include "ini/encoding.h"
#include "ini/ini.h"

namespace ini {

namespace {

// A key's value as the profile functions give it: the fallback when the
// file, the section or the key is missing (a key without '=' counts as
// missing), an integer's fallback for an empty value too.
void settle(KeyRead& entry, bool haveText, const std::optional<std::string_view>& value) {
    if (entry.isInt) {
        if (haveText && value && !value->empty()) entry.number = parseInt(*value);
    } else {
        const std::string_view result = haveText && value ? *value : textDefault(entry.text);
        entry.text = std::string{result.substr(0, kMaxText)};
    }
}

}  // namespace

void readKeys(const std::optional<std::string_view>& text, std::vector<KeyRead>& entries) {
    std::vector<std::optional<std::string_view>> values(entries.size());
    if (text) {
        // As a search per key finds them: only the first section of a name,
        // and in it the first key line of a name, '=' or not.
        std::vector<bool> found(entries.size(), false);
        std::vector<std::string_view> sectionsSeen;
        std::vector<std::size_t> here;  // the entries whose section this one is
        scan(*text, [&](const Line& line) {
            if (line.kind == Kind::section) {
                here.clear();
                for (const std::string_view seen : sectionsSeen)
                    if (sameName(seen, line.name)) return;
                sectionsSeen.push_back(line.name);
                for (std::size_t i = 0; i < entries.size(); ++i)
                    if (sameName(entries[i].section, line.name)) here.push_back(i);
                return;
            }
            if (line.kind != Kind::key) return;
            for (const std::size_t i : here) {
                if (found[i] || !sameName(entries[i].key, line.name)) continue;
                found[i] = true;
                values[i] = line.value;
            }
        });
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        settle(entries[i], text.has_value(), values[i]);
}

std::int32_t readInt(const std::optional<std::string_view>& text, std::string_view section,
                     std::string_view key, std::int32_t fallback) {
    const std::string sectionName(section), keyName(key);
    std::vector<KeyRead> entries{{sectionName.c_str(), keyName.c_str(), true, fallback, {}}};
    readKeys(text, entries);
    return entries.front().number;
}

std::string readText(const std::optional<std::string_view>& text, std::string_view section,
                     std::string_view key, std::string_view fallback) {
    const std::string sectionName(section), keyName(key);
    std::vector<KeyRead> entries{
        {sectionName.c_str(), keyName.c_str(), false, 0, std::string(fallback)}};
    readKeys(text, entries);
    return std::move(entries.front().text);
}

std::string writeTexts(const std::string& file, const std::vector<KeyText>& entries) {
    const Encoding encoding = encodingOf(file);
    std::string text = decode(file);
    for (const KeyText& entry : entries) text = update(text, entry.section, entry.key, entry.text);
    return encode(text, encoding);
}

}  // namespace ini
