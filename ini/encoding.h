// The encodings a settings file comes in, as editors save them and as the
// Windows profile functions tell them apart: a file that starts with a UTF-16
// byte-order mark is UTF-16 (little- or big-endian), any other is read byte
// by byte (a UTF-8 mark is skipped by the scanner). The scanner works on
// bytes, so a UTF-16 file is turned into UTF-8 before it is scanned and back
// into UTF-16 after a write: a key written into a UTF-16 file keeps the file
// UTF-16. Characters beyond ASCII come as UTF-8 here; the Windows functions
// give them in the ANSI code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ini {

enum class Encoding {
    bytes,    // no UTF-16 mark: read byte by byte (ANSI, or UTF-8 without a mark)
    utf8,     // a UTF-8 byte-order mark, then bytes
    utf16le,  // FF FE, then UTF-16 little-endian
    utf16be,  // FE FF, then UTF-16 big-endian
};

// Appends code point `c` as UTF-8 (1 to 4 bytes; surrogates in the 3-byte
// form, as a UTF-16 file's lone ones are kept).
void appendUtf8(std::string& out, std::uint32_t c);

Encoding encodingOf(std::string_view file);

// "UTF-16 LE", "UTF-16 BE", "UTF-8 with a byte-order mark" or "ANSI".
const char* encodingName(Encoding encoding);

// The text the scanner reads: a UTF-16 file after its mark in UTF-8 (an odd
// last byte dropped, as the profile functions drop it; a lone surrogate kept
// in the 3-byte form, so a write gives it back), any other file as it is.
std::string decode(std::string_view file);

// A file's bytes for `text` in `encoding`: UTF-16 with its mark, any other as
// it is. Bytes that are not UTF-8 become the characters of those numbers.
std::string encode(std::string_view text, Encoding encoding);

// Whether a UTF-16 file gives back exactly this text: UTF-8 throughout, with
// no surrogate code points.
bool utf16Holds(std::string_view text);

}  // namespace ini
