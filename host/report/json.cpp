/*
 * Builds a quoted JSON string in one pass, using utf8Length to tell single bytes from longer
 * sequences and from invalid bytes.
 */
#include "host/report/json.h"

#include <cstdio>

#include "host/report/clean_text.h"

namespace host {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        // JSON is Unicode: a byte that is not UTF-8 is shown as text.
        if (const std::size_t n = utf8Length(text, i); n != 1) {
            if (n == 0) {
                char buf[8];
                // Two backslashes go out, so that a JSON parser reads one back, followed by x and
                // the two digits, as plain text.
                std::snprintf(buf, sizeof buf, "\\\\x%02X", c);
                out += buf;
            } else {
                out += text.substr(i, n);
                // The loop's own ++i steps over the last byte of the sequence.
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

}  // namespace host
