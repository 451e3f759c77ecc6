/*
 * Appends time-stamped lines to the log file and turns arbitrary bytes into quoted text that
 * cannot break such a line. Each line opens the file, writes once and closes it again through the
 * destructor of AppendFile, so no handle is held between lines. A failure to open or write is
 * dropped without a word to the caller.
 */
#include "recorder/log.h"

#include "os/clock.h"
#include "recorder/platform.h"

namespace rec {

void Log::line(const std::string& text) const {
    sys::AppendFile f;
    std::string error;
    if (!f.open(file_, false, error)) return;  // nowhere left to say it
    const std::string l = os::utcText(os::unixTimeMs()) + " UTC  " + text + "\n";
    f.write(l.data(), l.size(), error);
}

std::string quoted(std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        // Unsigned, as a negative char would fail the range tests and index kHex wrongly.
        const auto c = static_cast<unsigned char>(text[i]);
        // A UTF-8 sequence is kept whole when it is well formed.
        std::size_t n = c >= 0xf0 && c < 0xf5   ? 4
                        : c >= 0xe0 && c < 0xf0 ? 3
                        : c >= 0xc2 && c < 0xe0 ? 2
                                                : 1;
        // A sequence cut off by the end of the text, or with a bad continuation byte, loses only
        // its first byte to an escape; the next round starts at the byte after it.
        bool sequence = n > 1 && i + n <= text.size();
        for (std::size_t k = 1; sequence && k < n; ++k)
            sequence = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        std::string piece;
        if (sequence) {
            piece = text.substr(i, n);
        } else if (c == '"' || c == '\\') {
            piece = {'\\', static_cast<char>(c)};
            n = 1;
        } else if (c >= 0x20 && c < 0x7f) {
            piece = {static_cast<char>(c)};
            n = 1;
        } else {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            n = 1;
        }
        // `limit` counts what is written, escapes included.
        if (out.size() - 1 + piece.size() > limit) break;
        // A piece goes in whole or not at all. With limit 4, ab"cd gives ab\" (4 bytes), then c
        // would make 5 and the loop ends; the quotes around it and the dots are not counted.
        out += piece;
        i += n;
    }
    out += '"';
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace rec
