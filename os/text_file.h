// A text file an author writes (atsrec.ini, and whatever else a desk tool
// reads as text), in whatever encoding the author's editor saved it, as the
// UTF-8 the desk tools hold text in. A byte-order mark decides (UTF-8,
// UTF-16 LE or BE); without one, text that is valid UTF-8 is UTF-8, and
// anything else is text in the ANSI code page: on Windows the system's
// (GetACP), elsewhere none unless the caller names one, since a POSIX
// system has no ANSI code page of its own. Decoding before anything looks
// at the bytes keeps a Shift_JIS trail byte 0x5C (ソ is 83 5C) from being
// taken for a backslash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "os/input_file.h"

namespace os {

// Windows' number for UTF-8 as a code page: no ANSI code page to fall back on.
inline constexpr unsigned kUtf8CodePage = 65001;

struct DecodedText {
    std::optional<std::string> text;  // UTF-8, without a byte-order mark
    // How the bytes were read: "UTF-8", "UTF-8 with a byte-order mark",
    // "UTF-16 LE", "UTF-16 BE" or "ANSI code page 932".
    std::string encoding;
    // When no text: why, and the line (from 1) where the decoding stopped;
    // 0 for the file as a whole.
    std::string error;
    std::size_t line = 0;
};

// The ANSI code page in effect: GetACP() on Windows, else kUtf8CodePage.
unsigned ansiCodePage();

// Whether decodeText reads `bytes` in the ANSI code page: they start with no
// byte-order mark and are not UTF-8.
bool isAnsiText(std::string_view bytes);

// A code page as a finding names it: "Shift_JIS (code page 932)" for the
// ANSI code pages of Windows, "code page N" for any other.
std::string codePageName(unsigned codePage);

// `bytes` as UTF-8 text. `codePage` is the one to read a file without a mark
// that is not UTF-8 in; without it, the one in effect.
DecodedText decodeText(std::string_view bytes, std::optional<unsigned> codePage = std::nullopt);

// The file through readInputFile, then decodeText. An error names the file,
// and the line where there is one: "PATH:3: ...".
DecodedText readTextFile(const std::filesystem::path& path, std::string_view what,
                         std::uintmax_t limit, std::optional<unsigned> codePage = std::nullopt);

// The system's part (posix.cpp, win32.cpp): `bytes` in code page
// `codePage`, which is not UTF-8, as UTF-8 into `out`.
enum class AnsiConversion { done, notText, unknownCodePage };
AnsiConversion ansiToUtf8(std::string_view bytes, unsigned codePage, std::string& out);

}  // namespace os
