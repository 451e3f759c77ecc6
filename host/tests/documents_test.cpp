// The copies of the key table that must exist outside the code, held to it:
// the settings file the package ships and the manual's table of every key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/lint/lint.h"
#include "ini/ini.h"
#include "ini/profile_text.h"
#include "settings/keys.h"
#include "settings/slot_map.h"

namespace {

std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(DOORCTL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the file holds ";name=value" as a comment in `section`.
bool commentedOut(const std::string& file, std::string_view section, std::string_view name,
                  const std::string& value) {
    bool found = false;
    ini::scan(file, [&](const ini::Line& l) {
        if (l.kind != ini::Kind::comment || !ini::sameName(l.section, section)) return;
        const std::string_view text = l.text.substr(l.text.find(';') + 1);
        if (value.empty() ? text.substr(0, name.size() + 1) == std::string(name) + "="
                          : text == std::string(name) + "=" + value)
            found = true;
    });
    return found;
}

std::string defaultText(const SettingKey& k) {
    return k.isInt ? std::to_string(k.intDefault) : std::string(k.textDefault);
}

// Every key of the table is in the packaged file, in its section, with the
// default as its value; a key the plugin leaves out of a file it creates may
// be there only as a commented-out example, since its default is to be off.
TEST(Documents, PackagedSettingsFileHoldsEveryKeyWithItsDefault) {
    const std::string file = sourceFile("packaging/doorctl.ini");
    for (const SettingKey& k : kSettingKeys) {
        const std::optional<std::string_view> value = ini::find(file, k.section, k.name);
        if (value) {
            EXPECT_EQ(*value, defaultText(k)) << k.name;
            continue;
        }
        EXPECT_FALSE(k.saved) << k.name << " is missing from packaging/doorctl.ini";
        EXPECT_TRUE(commentedOut(file, k.section, k.name, ""))
            << k.name << ": neither a key line nor a commented-out example";
        // What the plugin reads from the file is the default all the same.
        EXPECT_EQ(ini::readText(std::string_view(file), k.section, k.name, k.textDefault),
                  k.textDefault);
    }
    // Every slot key, commented out with its default slot in its section, so
    // that the file moves nothing.
    const auto slotKeys = [&](std::string_view section, const auto& table) {
        for (const slot::Info& i : table) {
            EXPECT_FALSE(ini::find(file, section, i.key)) << i.key << " is set";
            EXPECT_TRUE(commentedOut(file, section, i.key, std::to_string(i.slot)))
                << i.key << ": no \";" << i.key << "=" << i.slot << "\" line in [" << section
                << "]";
        }
    };
    slotKeys(slotmap::kPanelSection, slot::kPanel);
    slotKeys(slotmap::kSoundSection, slot::kSound);
    // And each array's size, commented out with the least, which a file that
    // declares nothing gets.
    for (const std::string_view section : {slotmap::kPanelSection, slotmap::kSoundSection}) {
        EXPECT_FALSE(ini::find(file, section, slotmap::kSizeKey)) << section << " declares a size";
        EXPECT_TRUE(commentedOut(file, section, slotmap::kSizeKey,
                                 std::to_string(slotmap::leastSize(section))))
            << "no \";" << slotmap::kSizeKey << "=" << slotmap::leastSize(section) << "\" line in ["
            << section << "]";
    }
    // Nothing else: every key line is one of the table's, and the file is clean.
    for (const host::LintFinding& f : host::lintSettings(file))
        ADD_FAILURE() << "packaging/doorctl.ini:" << f.line << ": " << f.message;
}

// The cells of the first table after `heading` in the manual, row by row,
// without the markup.
std::vector<std::vector<std::string>> manualTable(const std::string& heading) {
    const std::string manual = sourceFile("docs/manual.md");
    const std::size_t at = manual.find("\n" + heading + "\n");
    EXPECT_NE(at, std::string::npos) << heading;
    if (at == std::string::npos) return {};
    std::istringstream lines(manual.substr(at));
    std::string line;
    std::vector<std::vector<std::string>> rows;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream parts(line.substr(1));
        while (std::getline(parts, cell, '|')) {
            std::string plain;
            for (const char c : cell) {
                if (c != '`' && c != '*') plain += c;
            }
            const std::size_t first = plain.find_first_not_of(' ');
            const std::size_t last = plain.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? ""
                                                       : plain.substr(first, last - first + 1));
        }
        rows.push_back(cells);
    }
    return rows;
}

// The manual's table of every key, row by row in the table's order: section,
// key, default and whether a created file holds it.
TEST(Documents, ManualKeyTableIsTheKeyTable) {
    const auto rows = manualTable("### 3.3 Every key");
    ASSERT_EQ(rows.size(), kSettingKeys.size() + 2) << "a header, a rule and a row per key";
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& k = kSettingKeys[i];
        const std::vector<std::string>& row = rows[i + 2];
        ASSERT_EQ(row.size(), 6u) << k.name;
        EXPECT_EQ(row[0], k.section) << k.name;
        EXPECT_EQ(row[1], k.name);
        EXPECT_EQ(row[2], defaultText(k)) << k.name;
        EXPECT_EQ(row[5], k.saved ? "yes" : "no") << k.name;
    }
}

// The manual's panel and sound tables, row by row in the slot table's order:
// the default slot and the key that moves it.
TEST(Documents, ManualSlotTablesAreTheSlotTable) {
    const auto check = [](const std::string& heading, const auto& table) {
        const auto rows = manualTable(heading);
        ASSERT_EQ(rows.size(), table.size() + 2) << heading << ": a header, a rule and a row each";
        EXPECT_EQ(rows[0][0], "Default slot") << heading;
        EXPECT_EQ(rows[0][1], "Key") << heading;
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(rows[i + 2][0], std::to_string(table[i].slot)) << table[i].key;
            EXPECT_EQ(rows[i + 2][1], table[i].key) << heading;
        }
    };
    check("## 6. Panel slots (lamps)", slot::kPanel);
    check("## 7. Sound slots", slot::kSound);
}

// The worked example of moved lamps is the file the lint's command tests
// use, and a clean one.
TEST(Documents, ManualSlotExampleIsTheTestFile) {
    const std::string manual = sourceFile("docs/manual.md");
    const std::size_t example = manual.find("**Worked example.**");
    ASSERT_NE(example, std::string::npos);
    const std::size_t start = manual.find("```ini\n", example);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = manual.find("```", start + 7);
    const std::string block = manual.substr(start + 7, end - start - 7);
    std::string keys;
    ini::scan(sourceFile("host/tests/data/moved-lamps.ini"), [&](const ini::Line& l) {
        if (l.kind != ini::Kind::comment) keys += std::string(l.text) + "\n";
    });
    EXPECT_EQ(block, keys);
    for (const host::LintFinding& f : host::lintSettings(block))
        ADD_FAILURE() << "the worked example, line " << f.line << ": " << f.message;
}

}  // namespace
