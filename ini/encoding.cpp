/*
 * Converts settings text between a file's own encoding and the bytes the scanner works on. The
 * leading mark alone picks the encoding, and only the two UTF-16 forms are converted; other
 * content passes through unchanged, a UTF-8 mark included. A write decodes the file, edits the
 * text and encodes it with the encoding found at the start, because the decoded UTF-16 text no
 * longer carries its mark. utf16Holds tells beforehand whether a text survives that round trip.
 */
#include "ini/encoding.h"

#include <cstdint>

namespace ini {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLeMark = "\xFF\xFE";
constexpr std::string_view kBeMark = "\xFE\xFF";

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

bool isSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point of the UTF-8 sequence at `i` and its length; a surrogate's
// 3-byte form counts, so that decode's output comes back whole. Nothing
// (length 0) for a byte that starts no sequence.
struct Decoded {
    std::uint32_t c;
    std::size_t length;
};

Decoded utf8At(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return {b, 1};
    std::size_t length = 0;
    std::uint32_t c = 0;
    // The smallest code point that needs this length; a longer form than necessary is refused
    // below. C0 80 gives 0, under 0x80, so it counts as no sequence.
    std::uint32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        c = b & 0x1Fu;
        least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        c = b & 0x0Fu;
        least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        c = b & 0x07u;
        least = 0x10000;
    } else {
        return {0, 0};
    }
    // Must come before the loop, which reads the continuation bytes without checking bounds.
    if (i + length > s.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF) return {0, 0};
    return {c, length};
}

}  // namespace

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Encoding encodingOf(std::string_view file) {
    // A file shorter than a mark yields a shorter substr, which compares unequal, so an empty file
    // ends up as bytes.
    if (file.substr(0, 2) == kLeMark) return Encoding::utf16le;
    if (file.substr(0, 2) == kBeMark) return Encoding::utf16be;
    if (file.substr(0, 3) == kUtf8Mark) return Encoding::utf8;
    return Encoding::bytes;
}

const char* encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::utf8:
            return "UTF-8 with a byte-order mark";
        case Encoding::utf16le:
            return "UTF-16 LE";
        case Encoding::utf16be:
            return "UTF-16 BE";
        case Encoding::bytes:
            break;
    }
    return "ANSI";
}

std::string decode(std::string_view file) {
    const Encoding encoding = encodingOf(file);
    if (encoding != Encoding::utf16le && encoding != Encoding::utf16be) return std::string(file);
    const bool bigEndian = encoding == Encoding::utf16be;
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(file[i]);
        const auto second = static_cast<unsigned char>(file[i + 1]);
        return bigEndian ? (std::uint32_t{first} << 8 | second)
                         : (std::uint32_t{second} << 8 | first);
    };
    std::string out;
    out.reserve(file.size() / 2);
    for (std::size_t i = 2; i + 1 < file.size(); i += 2) {
        std::uint32_t c = unitAt(i);
        // Both bytes of the following unit must exist before it is read. A high surrogate without
        // a low one after it stays as it is, and the next round reads the following unit on its
        // own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < file.size()) {
            const std::uint32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string encode(std::string_view text, Encoding encoding) {
    if (encoding != Encoding::utf16le && encoding != Encoding::utf16be) return std::string(text);
    const bool bigEndian = encoding == Encoding::utf16be;
    std::string out(bigEndian ? kBeMark : kLeMark);
    // Two bytes per input byte is enough: sequences of 1 to 3 bytes become one unit, and 4 bytes
    // become two.
    out.reserve(2 + text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = utf8At(text, i);
        // Taking one byte as its own character also keeps the loop moving: a stray E9 becomes
        // U+00E9, which decodes later as C3 A9.
        if (d.length == 0) d = {static_cast<unsigned char>(text[i]), 1};
        i += d.length;
        if (d.c >= 0x10000) {
            appendUnit(out, 0xD800 + ((d.c - 0x10000) >> 10), bigEndian);
            appendUnit(out, 0xDC00 + ((d.c - 0x10000) & 0x3FF), bigEndian);
        } else {
            appendUnit(out, d.c, bigEndian);
        }
    }
    return out;
}

bool utf16Holds(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = utf8At(text, i);
        // Surrogates are refused even in pairs: two 3-byte forms would encode as adjacent units,
        // which decode joins into one 4-byte sequence.
        if (d.length == 0 || isSurrogate(d.c)) return false;
        i += d.length;
    }
    return true;
}

}  // namespace ini
