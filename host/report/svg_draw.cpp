// The picture's drawing primitives (see svg_draw.h).
#include "host/report/svg_draw.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "host/report/clean_text.h"

namespace host::svg {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string duration(std::int32_t ms) {
    // The bounds are exclusive: 999 gives "999 ms", 1000 gives "1.0 s", and -1500 gives "-1.5 s".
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
    // Counts bytes, not characters: "closing" at size 10 gives 40.6, while a character of three
    // bytes counts three times.
    return 0.58 * size * static_cast<double>(s.size());
}

int Rows::place(double x0, double x1) {
    std::size_t row = count_;
    // Until the first add() the tree is empty and has no root to read.
    if (count_ > 0 && least_[1] <= x0) {
        // Goes left whenever the left half holds a fitting row, so the lowest row wins. With ends
        // 80, 20, 90 and x0 = 30, node 2 holds 20, its left leaf 80 is too far, and leaf 5 gives
        // row 5 - 4 = 1.
        std::size_t node = 1;
        while (node < leaves_) node = least_[2 * node] <= x0 ? 2 * node : 2 * node + 1;
        row = node - leaves_;
    }
    if (row == count_) add();
    set(row, x1);
    return static_cast<int>(row);
}

// Walks the rows one by one, so its cost grows with `limit`. A row not yet made counts as free.
int Rows::within(double x0, double x1, std::size_t limit) {
    for (std::size_t row = 0; row < limit; ++row) {
        if (row < count_ && end(row) > x0) continue;
        if (row == count_) add();
        set(row, x1);
        return static_cast<int>(row);
    }
    return -1;
}

void Rows::extend(int row, double x1) {
    const auto r = static_cast<std::size_t>(row);
    set(r, std::max(end(r), x1));
}

void Rows::set(std::size_t row, double x1) {
    std::size_t node = leaves_ + row;
    least_[node] = x1;
    // Ends after the root, node 1; index 0 is unused.
    for (node /= 2; node >= 1; node /= 2)
        least_[node] = std::min(least_[2 * node], least_[2 * node + 1]);
}

std::size_t Rows::add() {
    if (count_ == leaves_) {
        // Twice the leaves, the old ends copied: each row costs O(1) on average.
        const std::size_t leaves = std::max<std::size_t>(4, 2 * leaves_);
        // Infinity keeps unused leaves from being chosen by place().
        std::vector<double> least(2 * leaves, std::numeric_limits<double>::infinity());
        for (std::size_t r = 0; r < count_; ++r) least[leaves + r] = end(r);
        for (std::size_t node = leaves - 1; node >= 1; --node)
            least[node] = std::min(least[2 * node], least[2 * node + 1]);
        least_ = std::move(least);
        leaves_ = leaves;
    }
    set(count_, 0);
    return count_++;
}

std::vector<Span> spans(const std::vector<int>& v) {
    std::vector<Span> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A changed value opens a new span, and the next line stretches the current one: 0, 0, 1
        // gives [0, 1] and [2, 2].
        if (out.empty() || out.back().value != v[i]) out.push_back({i, i, v[i]});
        out.back().last = i;
    }
    return out;
}

}  // namespace host::svg
