// Full-width forms of ASCII, as a Japanese input method types them ("ＤｏｏｒＬ",
// "Ａ１", "［Ｋｅｙ］"): the plugin compares bytes, so to it they are other names,
// and the lint says which ASCII name the author meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

struct FullWidthFold {
    std::string ascii;      // the text with each full-width form as its ASCII character
    bool whole = false;     // every character but blanks was a full-width form
    bool shiftJis = false;  // read as Shift_JIS bytes, not UTF-8
};

// `text` with its full-width forms (U+FF01 to U+FF5E, and U+3000 as a space)
// folded to ASCII and then trimmed of blanks as the reader trims a name or a
// value; nothing when the text holds no full-width form, or a character beyond
// ASCII that has no ASCII form. Text that is not UTF-8 is read as Shift_JIS
// (code page 932: letters, digits and a few signs) when `shiftJis` allows.
std::optional<FullWidthFold> foldFullWidth(std::string_view text, bool shiftJis);

// "it is the full-width form of DoorL, which the plugin does not read as
// DoorL; type DoorL", with `shown` standing for the folded text.
std::string fullWidthHint(const FullWidthFold& fold, std::string_view shown);

}  // namespace host
