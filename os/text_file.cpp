/*
 * Decodes bytes of unknown encoding to UTF-8, or says why it cannot and, where possible, at which
 * line. A byte-order mark settles UTF-16 and marked UTF-8; unmarked bytes count as UTF-8 when they
 * are well-formed throughout, and only the rest go to ansiToUtf8 with a code page. The result
 * holds either a text or an error with a line counted from 1, where 0 means that no line can be
 * named. readTextFile puts the bounded read in front and adds path and line to a decoding error.
 */
#include "os/text_file.h"

#include <cstdio>

#include "ini/encoding.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace os {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLeMark = "\xFF\xFE";
constexpr std::string_view kBeMark = "\xFE\xFF";

// The parameter is unsigned because a negative char would be widened and print as FFFFFF83 instead
// of 83.
std::string hexByte(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// The line (from 1) that the offset `end` of `text` falls in; LF, CR LF and
// a lone CR each end a line, as the INI scanner counts them.
std::size_t lineAt(std::string_view text, std::size_t end) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// The length of the well-formed UTF-8 sequence at `i` (no overlong form, no
// surrogate, nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    // C0 and C1 could only begin overlong forms of ASCII, and lead bytes from F5 up would pass
    // U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // E0 A0 80 is U+0800, the first character that needs three bytes; below it the form is
        // overlong. ED 9F BF is U+D7FF, the last before the surrogates.
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        // Likewise F0 90 80 80 is U+10000, and F4 8F BF BF is U+10FFFF.
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text gives 0 and nothing
    // past the end is read.
    if (i + n > s.size() || at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

// The offset of the first byte that is not well-formed UTF-8, or npos.
std::size_t firstNonUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8Length(s, i);
        // The offset is that of the lead byte, not of the byte that broke the sequence: ED A0 80
        // is reported at ED.
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

// Takes `d` by value, so the encoding that the caller has already filled in stays in the result.
DecodedText failed(DecodedText d, std::size_t line, std::string why) {
    d.text.reset();
    d.line = line;
    d.error = std::move(why);
    return d;
}

DecodedText utf16(std::string_view bytes, bool bigEndian) {
    DecodedText d;
    d.encoding = bigEndian ? "UTF-16 BE" : "UTF-16 LE";
    // Leaves out the mark, so an offset in `body` is 2 less than in the file; the caller has made
    // sure that the mark is there.
    const std::string_view body = bytes.substr(2);
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(body[i]);
        const auto second = static_cast<unsigned char>(body[i + 1]);
        return bigEndian ? (std::uint32_t{first} << 8 | second)
                         : (std::uint32_t{second} << 8 | first);
    };
    std::string out;
    out.reserve(body.size() / 2);
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        std::uint32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair is a unit D800 to DBFF followed by one DC00 to DFFF. The bounds test stands
            // before unitAt, which does not check its index.
            const bool paired = c <= 0xDBFF && i + 3 < body.size() && unitAt(i + 2) >= 0xDC00 &&
                                unitAt(i + 2) <= 0xDFFF;
            if (!paired) {
                char unit[8];
                std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
                // The line is counted in the UTF-8 written so far, where a line break is a single
                // byte; the byte offset gets the mark's 2 back.
                return failed(d, lineAt(out, out.size()),
                              messages::trf("%s (it starts with that byte-order mark), but the "
                                            "unit %s at byte %d is half a character with no "
                                            "other half",
                                            d.encoding, unit, i + 2));
            }
            // Each half carries ten bits: D83D DE83 gives 0x10000 + 0xF400 + 0x283 = 0x1F683.
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        }
        ini::appendUtf8(out, c);
    }
    // Checked after the loop, so an unpaired surrogate earlier in a file of odd length is reported
    // first.
    if (body.size() % 2 != 0)
        return failed(d, lineAt(out, out.size()),
                      messages::trf("%s (it starts with that byte-order mark), but it ends in "
                                    "half a character (an odd number of bytes): was it cut short?",
                                    d.encoding));
    d.text = std::move(out);
    return d;
}

// A file without a mark that is not UTF-8, in the code page given.
DecodedText ansi(std::string_view bytes, unsigned codePage) {
    DecodedText d;
    d.encoding = messages::trf("ANSI code page %d", codePage);
    // This is a real offset and not npos, because decodeText comes here only when isAnsiText has
    // found a bad byte; the index into `bytes` below relies on that.
    const std::size_t bad = firstNonUtf8(bytes);
    // kUtf8CodePage stands for having no ANSI code page, as ansiCodePage answers on POSIX. The
    // bytes are known not to be UTF-8, so converting is pointless.
    if (codePage == kUtf8CodePage)
        return failed(d, lineAt(bytes, bad),
                      messages::trf("byte %s is not UTF-8, and the file starts with no "
                                    "byte-order mark; this system reads no ANSI code page: save "
                                    "the file as UTF-8",
                                    hexByte(static_cast<unsigned char>(bytes[bad]))));
    std::string out;
    const AnsiConversion whole = ansiToUtf8(bytes, codePage, out);
    if (whole == AnsiConversion::done) {
        d.text = std::move(out);
        return d;
    }
    // Must return before the search by line, which would otherwise blame the first line that is
    // not empty for an unknown code page.
    if (whole == AnsiConversion::unknownCodePage)
        return failed(d, 0,
                      messages::trf("it is not UTF-8 and starts with no byte-order mark, and "
                                    "the ANSI code page %d is not known on this system",
                                    codePage));
    const std::string notText = messages::trf(
        "neither UTF-8 nor text in the %s (the file starts with no byte-order mark)", d.encoding);
    // Which line: no line break is part of a character in any ANSI code page
    // (their trail bytes are 0x40 and up), so each line converts alone.
    std::size_t line = 1;
    // Empty lines are not converted but still counted. In "Folder=ok\nPlugin=\x83\n" under 932 the
    // first line converts and the second ends in half a letter, so the answer is 2.
    for (std::size_t start = 0; start < bytes.size(); ++line) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string part;
        if (end > start &&
            ansiToUtf8(bytes.substr(start, end - start), codePage, part) != AnsiConversion::done)
            return failed(d, line, notText);
        // LF, CR LF or a lone CR, as lineAt counts them.
        start = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    // The whole was refused although each line converts alone, so no line is named.
    return failed(d, 0, notText);
}

}  // namespace

// A marked file is not ANSI even if its body is damaged; decodeText then reports the damage
// instead of trying a code page. Empty input is not ANSI either.
bool isAnsiText(std::string_view bytes) {
    const bool marked = bytes.substr(0, 2) == kLeMark || bytes.substr(0, 2) == kBeMark ||
                        bytes.substr(0, 3) == kUtf8Mark;
    return !marked && firstNonUtf8(bytes) != std::string_view::npos;
}

std::string codePageName(unsigned codePage) {
    static constexpr struct {
        unsigned number;
        const char* name;
    } kNames[] = {{874, "Thai"},          {932, "Shift_JIS"},     {936, "GBK"},
                  {949, "Korean"},        {950, "Big5"},          {1250, "Windows-1250"},
                  {1251, "Windows-1251"}, {1252, "Windows-1252"}, {1253, "Windows-1253"},
                  {1254, "Windows-1254"}, {1255, "Windows-1255"}, {1256, "Windows-1256"},
                  {1257, "Windows-1257"}, {1258, "Windows-1258"}};
    // 932 gives "Shift_JIS (code page 932)"; a number that is not in the table gives just "code
    // page 437", for example.
    std::string number = messages::trf("code page %d", codePage);
    for (const auto& n : kNames) {
        if (n.number == codePage) return std::string(n.name) + " (" + number + ")";
    }
    return number;
}

DecodedText decodeText(std::string_view bytes, std::optional<unsigned> codePage) {
    // FF and FE occur nowhere in well-formed UTF-8, so testing these marks first cannot take a
    // UTF-8 file for UTF-16.
    if (bytes.substr(0, 2) == kLeMark) return utf16(bytes, false);
    if (bytes.substr(0, 2) == kBeMark) return utf16(bytes, true);
    DecodedText d;
    if (bytes.substr(0, 3) == kUtf8Mark) {
        d.encoding = messages::tr("UTF-8 with a byte-order mark");
        const std::string_view body = bytes.substr(3);
        if (const std::size_t bad = firstNonUtf8(body); bad != std::string_view::npos)
            return failed(d, lineAt(body, bad),
                          messages::trf("byte %s is not UTF-8, though the file starts with "
                                        "UTF-8's byte-order mark",
                                        hexByte(static_cast<unsigned char>(body[bad]))));
        d.text = std::string(body);
        return d;
    }
    // Well-formed UTF-8, plain ASCII and empty input included, wins over a code page that the
    // caller names.
    if (!isAnsiText(bytes)) {
        d.encoding = "UTF-8";
        d.text = std::string(bytes);
        return d;
    }
    return ansi(bytes, codePage.value_or(ansiCodePage()));
}

DecodedText readTextFile(const std::filesystem::path& path, std::string_view what,
                         std::uintmax_t limit, std::optional<unsigned> codePage) {
    const InputFile in = readInputFile(path, what, limit);
    if (!in.bytes) {
        DecodedText d;
        // This message already begins with the path, so it is passed on without the prefix added
        // below.
        d.error = in.error;
        return d;
    }
    DecodedText d = decodeText(*in.bytes, codePage);
    // The prefix is "PATH:2" when a line is known and "PATH" alone when it is 0.
    if (!d.text)
        d.error =
            utf8Of(path) + (d.line > 0 ? ":" + std::to_string(d.line) : std::string()) +
            messages::trf(": cannot read the %s: %s", messages::trc("file kind", what), d.error);
    return d;
}

}  // namespace os
