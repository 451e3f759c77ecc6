/*
 * Finds the known names closest to a mistyped word, by the number of letters to insert, delete or
 * replace, with ASCII case ignored. nearestName settles on one name; nearestNames takes that
 * name's distance as the least and then gathers the candidates tied at it.
 */
#include "host/lint/nearest.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t distance(std::string_view a, std::string_view b) {
    // One row of the edit-distance table, reused: after round i, row[j] is the distance from the
    // first i letters of `a` to the first j of `b`. `diagonal` keeps the previous round's row[j -
    // 1], which is already overwritten when it is needed.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string nearestName(std::string_view word, std::span<const std::string_view> candidates) {
    std::string_view best;
    // An exclusive cut-off: 3 admits distances up to 2, and it shrinks with each better match.
    std::size_t bestDistance = 3;
    for (std::string_view c : candidates) {
        if (c.size() == word.size() && distance(c, word) == 0) return std::string(c);
    }
    for (std::string_view c : candidates) {
        // Lengths that differ by the cut-off or more cannot come closer, so a
        // long word costs nothing (and no row of its length).
        const std::size_t gap =
            c.size() > word.size() ? c.size() - word.size() : word.size() - c.size();
        if (gap >= bestDistance) continue;
        const std::size_t d = distance(c, word);
        // The second test refuses a match that would replace the whole word: "ab" and "xy" are 2
        // apart, but share nothing. As the first is strict, the earlier of two equally near
        // candidates wins.
        if (d < bestDistance && d < std::max(word.size(), c.size())) {
            best = c;
            bestDistance = d;
        }
    }
    return std::string(best);
}

std::vector<std::string> nearestNames(std::string_view word,
                                      std::span<const std::string_view> candidates) {
    const std::string best = nearestName(word, candidates);
    if (best.empty()) return {};
    const std::size_t least = distance(best, word);
    std::vector<std::string> out;
    if (least == 0) return {best};
    // Two passes put longer names first without a sort; names of the word's own length come in the
    // second, with the shorter ones.
    for (const bool longer : {true, false}) {
        for (std::string_view c : candidates) {
            if ((c.size() > word.size()) != longer) continue;
            const std::size_t gap =
                c.size() > word.size() ? c.size() - word.size() : word.size() - c.size();
            if (gap <= least && distance(c, word) == least) out.emplace_back(c);
        }
    }
    return out;
}

}  // namespace host
