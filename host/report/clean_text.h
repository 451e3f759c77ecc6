// Text that came from an author's file (a title, a key name, a value, a path)
// as it may be printed: on a terminal, in CSV, JSON or an SVG picture. Bytes
// that are not UTF-8 and control characters are shown, never passed on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The length of the UTF-8 sequence at `text[at]` (1 to 4), or 0 when the
// bytes there are not one: overlong, a surrogate, past U+10FFFF, cut short.
std::size_t utf8Length(std::string_view text, std::size_t at);

// Valid UTF-8 without control characters: each byte that is not UTF-8, each
// control character but tab (C0, DEL, C1) and the noncharacters U+FFFE and
// U+FFFF (which XML does not allow) as "\xNN" per byte.
std::string printable(std::string_view text);

// "NUL", "ESC", "DEL": the name of a control character, empty for others.
std::string_view controlName(unsigned char c);

}  // namespace host
