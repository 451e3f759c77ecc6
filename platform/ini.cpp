/*
 * Finds and rewrites keys in INI text held in memory. lineAt cuts the text into lines and parse
 * classifies each one; locate uses both to get a section's byte range, which find and update then
 * scan again for the key. The parsed names and values are views into the caller's text, so that
 * text must outlive what find returns. update builds a new string instead, copying the bytes
 * around its change untouched.
 */
#include "platform/ini.h"

#include <cstddef>

namespace ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, whatever the locale, so bytes of multi-byte UTF-8 characters compare
// exactly.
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

// For "a=1\r\nb" from 0 this gives begin 0, end 3, next 5. A last line without a LF has next at
// the text's size, which ends the callers' loops.
Line lineAt(std::string_view text, std::size_t begin) {
    const std::size_t lf = text.find('\n', begin);
    const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (end > begin && text[end - 1] == '\r') --end;
    return {begin, end, next};
}

// A '[' line without a ']' is other: it opens no section and ends none, but counts as content.
enum class Kind { blank, comment, section, key, other };

struct Parsed {
    Kind kind;
    std::string_view name;                   // section or key name
    std::optional<std::string_view> value;  // key value, when there is a '='
};

Parsed parse(std::string_view raw) {
    const std::string_view line = trim(raw);
    if (line.empty()) return {Kind::blank, {}, {}};
    if (line.front() == ';') return {Kind::comment, {}, {}};
    if (line.front() == '[') {
        // The last ']' closes the name, so "[a]b]" names "a]b"; whatever follows it is ignored.
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos) return {Kind::other, {}, {}};
        return {Kind::section, trim(line.substr(1, close - 1)), {}};
    }
    const std::size_t eq = line.find('=');
    // Without '=' the whole line is the key's name, and value stays unset, unlike the empty value
    // of "key=".
    if (eq == std::string_view::npos) return {Kind::key, line, {}};
    std::string_view value = trim(line.substr(eq + 1));
    // The size check keeps a lone quote from matching itself. One pair is removed, and blanks
    // inside it survive.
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
            // Any later header ends the section, even one of the same name, so repeated sections
            // are not merged.
            if (span.found) break;
            if (sameName(p.name, section)) {
                span.found = true;
                // With no content both stay just after the header, which is where a new key then
                // goes.
                span.bodyBegin = span.contentEnd = line.next;
            }
        } else if (span.found && p.kind != Kind::blank) {
            // Comments and malformed lines move the end on and blank lines do not, so a new key
            // lands before the gap that precedes the next section.
            span.contentEnd = line.next;
        }
        pos = line.next;
    }
    return span;
}

// Ends the text's last line before something is added after it. A CR at the
// very end already ended that line for the reader, so only a LF joins it:
// a full line break there would leave the CR inside the line's value.
void endLastLine(std::string& out, std::string_view eol) {
    if (out.empty() || out.back() == '\n') return;
    out.append(out.back() == '\r' ? std::string_view{"\n"} : eol);
}

}  // namespace

std::optional<std::string_view> find(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const SectionSpan span = locate(text, section);
    if (!span.found) return std::nullopt;
    for (std::size_t pos = span.bodyBegin; pos < span.contentEnd;) {
        const Line line = lineAt(text, pos);
        const Parsed p = parse(text.substr(line.begin, line.end - line.begin));
        // The first match settles it: a key line without '=' gives nothing, even if a later line
        // has a value.
        if (p.kind == Kind::key && sameName(p.name, key)) return p.value;
        pos = line.next;
    }
    return std::nullopt;
}

std::string update(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    const Line first = lineAt(text, firstLine(text));
    // The first line's break sets the style for added lines: two bytes between end and next mean
    // CRLF. A text without a break gets LF.
    const bool crlf = first.end < first.next && first.next - first.end == 2;
    const std::string_view eol = crlf ? "\r\n" : "\n";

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
            // Copying from line.end keeps the line's own break.
            out.append(text.substr(line.end));
            return out;
        }
        pos = line.next;
    }
    // Adding y=2 to section a of "[a]\nx=1\n\n[b]\n" gives "[a]\nx=1\ny=2\n\n[b]\n".
    out.append(text.substr(0, span.contentEnd));
    endLastLine(out, eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(text.substr(span.contentEnd));
    return out;
}

std::int32_t parseInt(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && isBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be:
    // "4294967297" gives 1.
    std::uint32_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(value[i] - '0');
    }
    // Negating while still unsigned also covers "-2147483648", whose magnitude does not fit a
    // positive int32_t.
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace ini
