/*
 * Sorts raw bytes into what may be shown as it is and what must be spelled out in hex. utf8Length
 * judges the bytes at one position; printable walks a text with it, copying whole sequences and
 * writing the rest byte by byte. controlName is a separate table lookup, and none of them keeps
 * state between calls.
 */
#include "host/report/clean_text.h"

#include <array>
#include <cstdio>

namespace host {

// The lead byte fixes the length and the range of the second byte; later bytes need only be 0x80
// to 0xBF. E0 80 80 gives 0, since 0x80 is below 0xA0. `at` must lie inside the text: at its end
// the result would be 1.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    // Past the end this yields 0, which no range below admits, so a sequence cut short fails
    // without a length check.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) low = 0xA0;   // overlong
        if (b0 == 0xED) high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) low = 0x90;   // overlong
        if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return n;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [&](std::string_view bytes) {
        for (const char ch : bytes) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(ch));
            out += buf;
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8Length(text, i);
        // A bad byte is taken alone, so the scan resumes at the very next byte and `i` advances
        // every time.
        const std::string_view one = text.substr(i, n == 0 ? 1 : n);
        const auto b0 = static_cast<unsigned char>(one[0]);
        const bool control = n == 1 && ((b0 < 0x20 && b0 != '\t') || b0 == 0x7F);
        const bool c1 = n == 2 && b0 == 0xC2 && static_cast<unsigned char>(one[1]) < 0xA0;
        const bool nonCharacter = one == "\xEF\xBF\xBE" || one == "\xEF\xBF\xBF";
        if (n == 0 || control || c1 || nonCharacter)
            hex(one);
        else
            out += one;
        i += one.size();
    }
    return out;
}

std::string_view controlName(unsigned char c) {
    static constexpr std::array<std::string_view, 32> names = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < names.size()) return names[c];
    return c == 0x7F ? "DEL" : "";
}

}  // namespace host
