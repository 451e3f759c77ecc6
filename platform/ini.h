// Our own INI text layer: what the profile functions do to a file's text,
// as pure functions over that text (no I/O, so it is easy to test and fuzz).
//
// Section and key names match case-insensitively; white space around names
// and values is ignored; a value in matching single or double quotes loses
// them; a line whose first non-blank character is ';' is a comment; LF and
// CRLF both end a line; a UTF-8 byte-order mark is skipped. Only the first
// section of a name is searched, and in it the first key of a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// The key's value, or nothing when the section or key is missing or the key
// line has no '='.
std::optional<std::string_view> find(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with the key holding `value`: an existing key line is rewritten in
// place, a new key goes after the last line of its section, a new section at
// the end. Every other line stays exactly as it was.
std::string update(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value);

// An integer as the profile functions read one: leading blanks, an optional
// sign, then decimal digits up to the first non-digit, wrapping at 32 bits.
// No digits gives 0.
std::int32_t parseInt(std::string_view value);

}  // namespace ini
