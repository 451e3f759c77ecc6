// Our own INI text layer: what the profile functions do to a file's text,
// as pure functions over that text (no I/O, so it is easy to test and fuzz).
//
// Section and key names match case-insensitively; white space around names
// and values is ignored; a value in matching single or double quotes loses
// them; a line whose first non-blank character is ';' is a comment; LF, CRLF
// and a lone CR each end a line; a UTF-8 byte-order mark is skipped. Only the first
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

// How many characters of a value an integer read looks at.
inline constexpr std::size_t kIntDigits = 29;

// An integer as the Windows profile functions read one: of the first 29
// characters, leading blanks, an optional sign, an optional "0x", "0o" or
// "0b" prefix (hexadecimal, octal, binary), then digits up to the first that
// does not belong, wrapping at 32 bits. No digits gives 0.
std::int32_t parseInt(std::string_view value);

}  // namespace ini
