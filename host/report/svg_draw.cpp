// The picture's drawing primitives (see svg_draw.h).
#include "host/report/svg_draw.h"

#include <cstdio>

#include "host/report/clean_text.h"

namespace host::svg {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string duration(std::int32_t ms) {
    if (ms > -1000 && ms < 1000) return std::to_string(ms) + " ms";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", ms / 1000.0);
    return buf;
}

std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : printable(s)) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

double textWidth(const std::string& s, double size) {
    return 0.58 * size * static_cast<double>(s.size());
}

std::vector<Span> spans(const std::vector<int>& v) {
    std::vector<Span> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (out.empty() || out.back().value != v[i]) out.push_back({i, i, v[i]});
        out.back().last = i;
    }
    return out;
}

}  // namespace host::svg
