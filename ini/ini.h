// The INI scanner: how the profile functions see a settings file's text, as
// pure functions over that text (no I/O, so it is easy to test and fuzz).
// `scan` walks the text once and hands each line to a handler; the plugin's
// own profile operations and the host's lint are both built on it, so they
// read every file alike.
//
// Section and key names match case-insensitively; blanks (space, tab,
// vertical tab, form feed) around names and values are ignored; a value in
// matching single or double quotes loses them; a line whose first non-blank
// character is ';' is a comment; LF, CRLF and a lone CR each end a line; a
// UTF-8 byte-order mark at the start is skipped. Only the first section of a
// name is searched, and in it the first key of a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ini {

enum class Kind {
    blank,    // nothing but blanks
    comment,  // first non-blank character ';'
    section,  // "[name]": the text up to the last ']'
    key,      // anything else that is not a broken header, with or without '='
    other,    // a '[' with no ']' after it: neither a section nor a key
};

struct Line {
    int number;  // from 1
    Kind kind;
    std::string_view
        section;  // the section the line is in (a header's own name); empty before the first
    std::string_view name;  // a section's or a key's name, without blanks around it
    std::optional<std::string_view>
        value;              // a key's value, trimmed and unquoted; nothing without '='
    bool quoted;            // the value lost a pair of quotes
    std::string_view text;  // the whole line, without its line end
    std::string_view end;   // its line end: "\n", "\r\n", "\r", or empty at the end of the text
    std::size_t begin;      // offset of the line in the text
    std::size_t next;       // offset of the line after it
};

// The line that starts at `begin`. Used by scan; exposed for its tests.
Line lineAt(std::string_view text, std::size_t begin, int number, std::string_view section);

// Where the first line starts: after a byte-order mark, if there is one.
std::size_t firstLineStart(std::string_view text);

// Calls `handler(const Line&)` for every line in order. A handler that
// returns bool stops the walk by returning false.
template <typename Handler>
void scan(std::string_view text, Handler&& handler) {
    std::string_view section;
    int number = 0;
    for (std::size_t pos = firstLineStart(text); pos < text.size();) {
        const Line line = lineAt(text, pos, ++number, section);
        if (line.kind == Kind::section) section = line.name;
        if constexpr (std::is_same_v<std::invoke_result_t<Handler&, const Line&>, bool>) {
            if (!handler(line)) return;
        } else {
            handler(line);
        }
        pos = line.next;
    }
}

// Case-insensitive in ASCII, as section and key names match.
bool sameName(std::string_view a, std::string_view b);

// The key's value, or nothing when the section or key is missing or the key
// line has no '='.
std::optional<std::string_view> find(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with the key holding `value`: an existing key line is rewritten in
// place, a new key goes after the last line of its section, a new section at
// the end. Every other line stays exactly as it was. New lines end as the
// file's first line does, or in CR LF when there is none to copy.
std::string update(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value);

// How many characters of a value an integer read looks at.
inline constexpr std::size_t kIntDigits = 29;

// An integer as the Windows profile functions read one: of the first 29
// characters, leading blanks, an optional sign, an optional "0x", "0o" or
// "0b" prefix (hexadecimal, octal, binary), then digits up to the first that
// does not belong, wrapping at 32 bits. No digits gives 0.
std::int32_t parseInt(std::string_view value);

// The default a text read falls back on, as the profile functions use it:
// trailing spaces are dropped, though never its first character.
std::string_view textDefault(std::string_view fallback);

}  // namespace ini
