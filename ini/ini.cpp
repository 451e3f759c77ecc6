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

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// One line of the file: [begin, end) is its text without the line break,
// next is where the following line starts.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// A line ends at LF, CRLF or a lone CR, as the Windows reader splits them.
Line lineAt(std::string_view text, std::size_t begin) {
    const std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) return {begin, text.size(), text.size()};
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return {begin, end, end + (crlf ? 2 : 1)};
}

enum class Kind { blank, comment, section, key, other };

struct Parsed {
    Kind kind;
    std::string_view name;                  // section or key name
    std::optional<std::string_view> value;  // key value, when there is a '='
};

Parsed parse(std::string_view raw) {
    const std::string_view line = trim(raw);
    if (line.empty()) return {Kind::blank, {}, {}};
    if (line.front() == ';') return {Kind::comment, {}, {}};
    if (line.front() == '[') {
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos) return {Kind::other, {}, {}};
        return {Kind::section, trim(line.substr(1, close - 1)), {}};
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {Kind::key, line, {}};
    std::string_view value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return {Kind::key, trim(line.substr(0, eq)), value};
}

std::size_t firstLine(std::string_view text) {
    return text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
}

// Where the first section called `section` is: the line after its header,
// and the start of the line after its last non-blank line.
struct SectionSpan {
    bool found = false;
    std::size_t bodyBegin = 0;
    std::size_t contentEnd = 0;
};

SectionSpan locate(std::string_view text, std::string_view section) {
    SectionSpan span;
    for (std::size_t pos = firstLine(text); pos < text.size();) {
        const Line line = lineAt(text, pos);
        const Parsed p = parse(text.substr(line.begin, line.end - line.begin));
        if (p.kind == Kind::section) {
            if (span.found) break;
            if (sameName(p.name, section)) {
                span.found = true;
                span.bodyBegin = span.contentEnd = line.next;
            }
        } else if (span.found && p.kind != Kind::blank) {
            span.contentEnd = line.next;
        }
        pos = line.next;
    }
    return span;
}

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

std::optional<std::string_view> find(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const SectionSpan span = locate(text, section);
    if (!span.found) return std::nullopt;
    for (std::size_t pos = span.bodyBegin; pos < span.contentEnd;) {
        const Line line = lineAt(text, pos);
        const Parsed p = parse(text.substr(line.begin, line.end - line.begin));
        if (p.kind == Kind::key && sameName(p.name, key)) return p.value;
        pos = line.next;
    }
    return std::nullopt;
}

std::string update(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    // New lines end the way the file's first line does.
    const Line first = lineAt(text, firstLine(text));
    const std::string_view eol =
        first.next > first.end ? text.substr(first.end, first.next - first.end) : "\n";

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const SectionSpan span = locate(text, section);
    if (!span.found) {
        out.append(text);
        endLastLine(out, eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    for (std::size_t pos = span.bodyBegin; pos < span.contentEnd;) {
        const Line line = lineAt(text, pos);
        const std::string_view raw = text.substr(line.begin, line.end - line.begin);
        const Parsed p = parse(raw);
        if (p.kind == Kind::key && sameName(p.name, key)) {
            // Keep the indentation and the key's own spelling.
            const auto nameAt = static_cast<std::size_t>(p.name.data() - raw.data());
            out.append(text.substr(0, line.begin + nameAt + p.name.size()));
            out.append("=").append(value);
            out.append(text.substr(line.end));
            return out;
        }
        pos = line.next;
    }
    out.append(text.substr(0, span.contentEnd));
    endLastLine(out, eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(text.substr(span.contentEnd));
    return out;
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
