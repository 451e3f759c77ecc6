#include "host/lint/full_width.h"

#include "po/messages.h"

namespace host {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// In UTF-8: U+FF01 to U+FF5E are EF BC 81..BF and EF BD 80..9E, each 0xFEE0
// above its ASCII character; U+3000, the ideographic space, is E3 80 80.
std::optional<FullWidthFold> fromUtf8(std::string_view text) {
    FullWidthFold fold;
    fold.whole = true;
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            fold.ascii += text[i];
            fold.whole = fold.whole && isBlank(text[i]);
            ++i;
            continue;
        }
        if (i + 3 > text.size()) return std::nullopt;
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const auto b2 = static_cast<unsigned char>(text[i + 2]);
        if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
            fold.ascii += ' ';
        } else if (b0 == 0xEF && (b1 == 0xBC || b1 == 0xBD) && (b2 & 0xC0) == 0x80) {
            const unsigned low = (b1 == 0xBD ? 0x40u : 0u) + (b2 & 0x3Fu);
            if (low < 0x01 || low > 0x5E) return std::nullopt;
            fold.ascii += static_cast<char>(low + 0x20);
        } else {
            return std::nullopt;
        }
        any = true;
        i += 3;
    }
    if (!any) return std::nullopt;
    return fold;
}

// In Shift_JIS (code page 932) the full-width letters and digits are lead
// byte 0x82 with 0x60..0x79 (Ａ to Ｚ), 0x81..0x9A (ａ to ｚ) and 0x4F..0x58
// (０ to ９); the signs a settings line is made of are under lead byte 0x81.
std::optional<FullWidthFold> fromShiftJis(std::string_view text) {
    struct Sign {
        unsigned char trail;
        char ascii;
    };
    static constexpr Sign kSigns[] = {{0x40, ' '}, {0x47, ';'}, {0x6D, '['}, {0x6E, ']'},
                                      {0x7B, '+'}, {0x7C, '-'}, {0x81, '='}};
    FullWidthFold fold;
    fold.whole = true;
    fold.shiftJis = true;
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            fold.ascii += text[i];
            fold.whole = fold.whole && isBlank(text[i]);
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        char ascii = 0;
        if (lead == 0x82 && trail >= 0x60 && trail <= 0x79) {
            ascii = static_cast<char>('A' + (trail - 0x60));
        } else if (lead == 0x82 && trail >= 0x81 && trail <= 0x9A) {
            ascii = static_cast<char>('a' + (trail - 0x81));
        } else if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) {
            ascii = static_cast<char>('0' + (trail - 0x4F));
        } else if (lead == 0x81) {
            for (const Sign& s : kSigns) {
                if (s.trail == trail) ascii = s.ascii;
            }
        }
        if (ascii == 0) return std::nullopt;
        fold.ascii += ascii;
        any = true;
        i += 2;
    }
    if (!any) return std::nullopt;
    return fold;
}

}  // namespace

std::optional<FullWidthFold> foldFullWidth(std::string_view text, bool shiftJis) {
    std::optional<FullWidthFold> fold = fromUtf8(text);
    // No text that is UTF-8 beyond ASCII also folds as Shift_JIS: 0x81 and
    // 0x82 never start a UTF-8 character.
    if (!fold && shiftJis) fold = fromShiftJis(text);
    if (!fold) return std::nullopt;
    std::string& s = fold->ascii;
    const std::size_t begin = s.find_first_not_of(" \t\v\f");
    const std::size_t end = s.find_last_not_of(" \t\v\f");
    s = begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
    return fold;
}

std::string fullWidthHint(const FullWidthFold& fold, std::string_view shown) {
    using messages::trf;
    if (fold.whole) {
        return fold.shiftJis ? trf("it is the full-width form of %1$s in Shift_JIS, which the "
                                   "plugin does not read as %1$s; type %1$s",
                                   shown)
                             : trf("it is the full-width form of %1$s, which the plugin does not "
                                   "read as %1$s; type %1$s",
                                   shown);
    }
    return fold.shiftJis ? trf("it is %1$s with full-width forms in Shift_JIS, which the plugin "
                               "does not read as %1$s; type %1$s",
                               shown)
                         : trf("it is %1$s with full-width forms, which the plugin does not read "
                               "as %1$s; type %1$s",
                               shown);
}

}  // namespace host
