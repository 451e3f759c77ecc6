// How a write changed a settings file's text, in lines, for the checks that a
// write keeps every other line: the stretch that differs between the two
// texts, and how many line ends (LF, CRLF or a lone CR, as the reader sees
// them) it held before and holds after.
#pragma once

#include <cstddef>
#include <string_view>

struct LineChange {
    std::size_t endsBefore;  // 0: no line was lost or joined
    std::size_t endsAfter;   // at most 3 for one key: a line end, a header, the key
};

inline std::size_t lineEnds(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t n = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '\n') ++n;
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++n;
    }
    return n;
}

inline LineChange lineChange(std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return {lineEnds(before, prefix, before.size() - suffix),
            lineEnds(after, prefix, after.size() - suffix)};
}
