#include <gtest/gtest.h>

#include "host/run/settings_files.h"

namespace host {
namespace {

Scenario withSettings(std::optional<SettingsSource> base, std::vector<SettingLine> lines) {
    Scenario s;
    s.file = "stop.scn";
    s.pluginIniFile = std::move(base);
    s.pluginIni = std::move(lines);
    return s;
}

// Each line of the written file knows where it came from: the author's file,
// or the scenario line that set it, also after a set moved the lines below.
TEST(RunSettings, LinesKeepTheirOriginsWhenTheScenarioSetsKeys) {
    const SettingsSource author{"author.ini", "; mine\n[DATA]\nclosetime=3000\n[Key]\nDoorL=A1\n"};
    const auto files = runSettingsFiles(
        withSettings(author, {{7, "DATA", "closetime", "4000"}, {8, "DATA", "DIR", "0"}}),
        "stop.scn", "doorctl.ini");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "doorctl.ini");
    EXPECT_EQ(files[0].text, "; mine\n[DATA]\nclosetime=4000\nDIR=0\n[Key]\nDoorL=A1\n");
    const std::vector<std::string> origin = {"author.ini:1", "author.ini:2", "stop.scn:7",
                                             "stop.scn:8",   "author.ini:4", "author.ini:5"};
    EXPECT_EQ(files[0].origin, origin);
}

TEST(RunSettings, FindingsPointAtTheAuthorsLineOrTheScenarios) {
    const SettingsSource author{"author.ini",
                                "\xEF\xBB\xBF[DATA]\nclosetime=2000\n[Key]\nDoorR=F ; right\n"};
    const auto findings = lintRunSettings(runSettingsFiles(
        withSettings(author, {{5, "DATA", "closetime", "2000ms"}}), "stop.scn", "doorctl.ini"));
    std::vector<std::string> where;
    for (const SettingsFinding& f : findings) where.push_back(f.where);
    // The byte-order mark spoils nothing: no finding on the first header.
    EXPECT_EQ(where, (std::vector<std::string>{"stop.scn:5", "author.ini:4"}));
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_NE(findingText(findings[0]).find("stop.scn:5: error: closetime = \"2000ms\""),
              std::string::npos);
    // A finding on the whole file names the author's file, not the copy;
    // without one, the file the run writes.
    // (A key named in Japanese: the note on the file's UTF-8, then the key's.)
    const std::string japanese = "[DATA]\nclosetime=2000\n\xE3\x83\x89\xE3\x82\xA2=1\n";
    const auto mine = lintRunSettings(runSettingsFiles(
        withSettings(SettingsSource{"my.ini", japanese}, {}), "stop.scn", "doorctl.ini"));
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].where, "my.ini") << findingText(mine[0]);
    EXPECT_EQ(mine[1].where, "my.ini:3") << findingText(mine[1]);
    const auto written = lintRunSettings(
        runSettingsFiles(withSettings(std::nullopt, {{3, "DATA", "Title", "\xE3\x83\x89"}}),
                         "stop.scn", "doorctl.ini"));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0].where, "doorctl.ini (as written beside the plugin)")
        << findingText(written[0]);
}

TEST(RunSettings, OnlyTheFilesTheRunWrites) {
    Scenario none;
    EXPECT_TRUE(runSettingsFiles(none, "", "doorctl.ini").empty());
    Scenario ats;
    ats.file = "s.scn";
    ats.atsIni = {{2, "Key", "DoorL", "A1"}};
    const auto files = runSettingsFiles(ats, ats.file, "doorctl.ini");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "ATS.ini");
    EXPECT_EQ(files[0].origin, (std::vector<std::string>{"s.scn:2", "s.scn:2"}));
}

// The run names slots as the plugin writes them: each [Panel]/[Sound] key from
// the last file that gives it, ./ATS.ini under the plugin's own file.
TEST(RunSettings, SlotsLayerThePluginsFileOverAtsIni) {
    Scenario s;
    s.file = "s.scn";
    s.atsIni = {{2, "Panel", "DoorsShut", "100"}, {3, "Panel", "Moving", "-1"}};
    s.pluginIni = {{4, "Panel", "DoorsShut", "101"}};
    const SlotMap map = slotMapOf(runSettingsFiles(s, s.file, "doorctl.ini"));
    SlotMap want = kDefaultSlots;
    want.panel[0] = 101;                                  // the plugin's file wins
    want.panel[slot::kPanel.size() - 1] = slotmap::kOff;  // ./ATS.ini alone gives it
    ASSERT_EQ(slot::kPanel.front().key, "DoorsShut");
    ASSERT_EQ(slot::kPanel.back().key, "Moving");
    EXPECT_EQ(map, want);
    EXPECT_EQ(slotMapOf(std::vector<std::string_view>{}), kDefaultSlots);
}

}  // namespace
}  // namespace host
