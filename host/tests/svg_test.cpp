#include "host/report/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

namespace host {
namespace {

// A standing train that ignores every key: `presses` KeyDown/KeyUp pairs at
// the given times (ms), several of them in one frame when times repeat.
Trace ignoredPresses(const std::vector<std::int32_t>& times, std::int32_t end = 60000) {
    Trace t;
    t.title = "presses";
    t.scenarioFile = "p.scn";
    t.pluginFile = "doorctl.so";
    for (std::int32_t ms = 0; ms <= end; ms += 100) t.frames.push(1, ms, 0.0f, {});
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::size_t frame = static_cast<std::size_t>(times[i] / 100) + 1;
        const std::string note = i % 2 ? "F = DoorR" : "D = DoorL";
        const std::int32_t code = i % 2 ? 9 : 7;
        t.calls.push_back({2, frame, times[i], {CallId::KeyDown, code, 0, note}});
        t.calls.push_back({2, frame, times[i], {CallId::KeyUp, code, 0, note}});
    }
    return t;
}

struct Label {
    double x0, x1, y;
    std::string text;
};

// The Keys lane's labels (11 px, the neutral grey of ignored presses) with
// the room each takes, as the picture reckons a label's width.
std::vector<Label> keyLabels(const std::string& svg) {
    static const std::regex text(
        "<text x=\"([0-9.]+)\" y=\"([0-9.]+)\"( text-anchor=\"end\")? font-size=\"11\" "
        "fill=\"#6b7280\" font-style=\"italic\">([^<]*)</text>");
    std::vector<Label> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
         ++it) {
        const double x = std::stod((*it)[1]);
        const double w = 0.58 * 11 * static_cast<double>((*it)[4].length());
        out.push_back({(*it)[3].matched ? x - w : x, (*it)[3].matched ? x : x + w,
                       std::stod((*it)[2]), (*it)[4]});
    }
    return out;
}

// Presses a tenth of a second apart, and two in one frame, stack their
// labels in rows or fold them into a count: none overlaps another, each
// press is either labelled or counted, and each triangle names its press.
TEST(Svg, KeyLabelsNeverOverlap) {
    const std::vector<std::vector<std::int32_t>> cases = {
        {10000, 10100, 10200, 10300, 10400, 10500, 10600, 10700},
        {20000, 20000, 20000},
        {1000, 30000, 30000, 59900, 59900},
    };
    for (const auto& times : cases) {
        std::ostringstream out;
        writeSvg(out, ignoredPresses(times));
        const std::string svg = out.str();
        const std::vector<Label> labels = keyLabels(svg);
        ASSERT_FALSE(labels.empty());
        std::size_t accounted = 0;
        for (std::size_t a = 0; a < labels.size(); ++a) {
            std::smatch more;
            accounted += 1;
            if (std::regex_search(labels[a].text, more, std::regex(" and ([0-9]+) more")))
                accounted += std::stoul(more[1]);
            EXPECT_LT(labels[a].x1, 1200.5) << labels[a].text;
            for (std::size_t b = a + 1; b < labels.size(); ++b) {
                if (labels[a].y != labels[b].y) continue;
                EXPECT_TRUE(labels[a].x1 <= labels[b].x0 || labels[b].x1 <= labels[a].x0)
                    << "\"" << labels[a].text << "\" and \"" << labels[b].text << "\" overlap";
            }
        }
        EXPECT_EQ(accounted, times.size());
        std::size_t titles = 0;
        for (std::size_t p = svg.find("(ignored)</title></path>"); p != std::string::npos;
             p = svg.find("(ignored)</title></path>", p + 1))
            ++titles;
        EXPECT_EQ(titles, times.size());
    }
}

// Every expectation mark holds its text as a title; a met one prints it
// where there is room, else its line number.
TEST(Svg, ExpectationMarksCarryTheirText) {
    Trace t = ignoredPresses({});
    for (int i = 0; i < 30; ++i) {
        t.checks.push_back({10 + i, "panel doors-shut = on always from 1s to 20s",
                            static_cast<std::size_t>(10), static_cast<std::size_t>(200), true});
    }
    t.checks.push_back({90, "power = 3", 100, 100, false});
    std::ostringstream out;
    writeSvg(out, t);
    const std::string svg = out.str();
    for (const CheckedExpectation& c : t.checks) {
        const std::string title = "<title>line " + std::to_string(c.line) + ": " + c.text +
                                  (c.met ? " (met)" : " (not met)") + "</title>";
        EXPECT_NE(svg.find(title), std::string::npos) << title;
    }
    EXPECT_NE(svg.find(">10: panel doors-shut = on always from 1s to 20s</text>"),
              std::string::npos);
    EXPECT_NE(svg.find(">39</text>"), std::string::npos);  // no room left for its text
    EXPECT_NE(svg.find(">line 90: power = 3</text>"), std::string::npos);
}

// An author's Japanese title and folder are the picture's text, as UTF-8
// escaped for XML, in a font list with Japanese fonts of Windows and Linux
// before the generic family, so that a system with one draws them.
TEST(Svg, JapaneseTextIsWrittenWithFontsThatHaveIt) {
    Trace t = ignoredPresses({1000});
    t.title = "東京駅 <1番線> & ソ";
    t.scenarioFile = "路線\\表示.scn";
    std::ostringstream out;
    writeSvg(out, t);
    const std::string svg = out.str();
    EXPECT_NE(svg.find(">東京駅 &lt;1番線&gt; &amp; ソ</text>"), std::string::npos);
    EXPECT_NE(svg.find(">路線\\表示.scn on doorctl.so"), std::string::npos);
    std::smatch font;
    ASSERT_TRUE(std::regex_search(svg, font, std::regex("<svg [^>]*font-family=\"([^\"]*)\"")));
    std::vector<std::string> families;
    std::stringstream list(font[1].str());
    for (std::string f; std::getline(list, f, ',');) families.push_back(f.substr(f[0] == ' '));
    ASSERT_FALSE(families.empty());
    EXPECT_EQ(families.front(), "DejaVu Sans");  // Latin text looks as it did
    EXPECT_EQ(families.back(), "sans-serif");
    for (const char* japanese : {"Meiryo", "Yu Gothic", "Noto Sans CJK JP", "IPAexGothic"})
        EXPECT_NE(std::find(families.begin(), families.end(), japanese), families.end())
            << japanese;
}

}  // namespace
}  // namespace host
