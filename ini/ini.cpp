#include "ini/ini.h"

#include <cstddef>

namespace ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Ends the text's last line before something is added after it. A CR at the
// very end already ends that line, so nothing is added after it.
void endLastLine(std::string& out, std::string_view eol) {
    if (out.empty() || out.back() == '\n' || out.back() == '\r') return;
    out.append(eol);
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::size_t firstLineStart(std::string_view text) {
    return text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
}

Line lineAt(std::string_view text, std::size_t begin, int number, std::string_view section) {
    Line line{number, Kind::blank, section, {}, std::nullopt, false, {}, {}, begin, text.size()};
    // A line ends at LF, CRLF or a lone CR, as the Windows reader splits them.
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos)
        end = text.size();
    else {
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        line.next = end + (crlf ? 2 : 1);
    }
    line.text = text.substr(begin, end - begin);
    line.end = text.substr(end, line.next - end);

    const std::string_view t = trim(line.text);
    if (t.empty()) return line;
    if (t.front() == ';') {
        line.kind = Kind::comment;
        return line;
    }
    if (t.front() == '[') {
        const std::size_t close = t.rfind(']');
        if (close == std::string_view::npos) {
            line.kind = Kind::other;
            return line;
        }
        line.kind = Kind::section;
        line.name = trim(t.substr(1, close - 1));
        line.section = line.name;
        return line;
    }
    line.kind = Kind::key;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        line.name = t;
        return line;
    }
    line.name = trim(t.substr(0, eq));
    std::string_view value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
        line.quoted = true;
    }
    line.value = value;
    return line;
}

namespace {

// What a search of one section finds: whether the section is there, its
// header line, the key's line if any, and where its content ends (the start
// of the line after its last non-blank line), where a new key goes.
struct Found {
    std::optional<Line> header;
    std::optional<Line> key;
    std::size_t contentEnd = 0;
};

Found search(std::string_view text, std::string_view section, std::string_view key) {
    Found found;
    scan(text, [&](const Line& line) {
        if (line.kind == Kind::section) {
            if (found.header) return false;  // only the first section of the name
            if (sameName(line.name, section)) {
                found.header = line;
                found.contentEnd = line.next;
            }
            return true;
        }
        if (!found.header) return true;
        if (line.kind != Kind::blank) found.contentEnd = line.next;
        if (line.kind == Kind::key && !found.key && sameName(line.name, key)) found.key = line;
        return true;
    });
    return found;
}

}  // namespace

std::optional<std::string_view> find(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Found found = search(text, section, key);
    if (!found.key) return std::nullopt;
    return found.key->value;
}

std::string update(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    // New lines end the way the file's first line does; CR LF, as Windows
    // writes, when it has no line end to copy.
    std::string_view eol = lineAt(text, firstLineStart(text), 1, {}).end;
    if (eol.empty()) eol = "\r\n";

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const Found found = search(text, section, key);
    if (!found.header) {
        out.append(text);
        endLastLine(out, eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    if (found.key) {
        // Keep the indentation and the key's own spelling.
        const Line& line = *found.key;
        const auto nameEnd =
            static_cast<std::size_t>(line.name.data() - text.data()) + line.name.size();
        out.append(text.substr(0, nameEnd));
        out.append("=").append(value);
        out.append(text.substr(line.begin + line.text.size()));
        return out;
    }
    out.append(text.substr(0, found.contentEnd));
    endLastLine(out, eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(text.substr(found.contentEnd));
    return out;
}

std::string_view textDefault(std::string_view fallback) {
    std::size_t size = fallback.size();
    while (size > 1 && fallback[size - 1] == ' ') --size;
    return fallback.substr(0, size);
}

std::int32_t parseInt(std::string_view value) {
    // The Windows reader takes the value through a buffer of 30 characters.
    value = value.substr(0, kIntDigits);
    std::size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < value.size() && value[i] == '0') {
        const char prefix = value[i + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t magnitude = 0;
    for (; i < value.size(); ++i) {
        const auto digit = static_cast<unsigned>(digitValue(value[i]));
        if (digit >= base) break;
        magnitude = magnitude * base + digit;
    }
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace ini
