// The copies of the interface's and the key table's facts that must exist
// outside the code, held to them: the settings file the package ships, the
// manual's tables in English and Japanese, and each Japanese document to its
// English one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "abi/keys.h"
#include "abi/slots.h"
#include "host/command_table.h"
#include "host/lint/lint.h"
#include "host/run/scenario_text.h"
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
    // It says in English and in Japanese where its keys are explained, in
    // comments: every other line is ASCII.
    EXPECT_NE(file.find("(manual.md)"), std::string::npos);
    EXPECT_NE(file.find(" manual.ja.md "), std::string::npos);
    ini::scan(file, [&](const ini::Line& l) {
        if (l.kind == ini::Kind::comment) return;
        EXPECT_TRUE(std::all_of(l.text.begin(), l.text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << "packaging/doorctl.ini:" << l.number << ": not ASCII";
    });
    // Nothing else: every key line is one of the table's, and the file is
    // clean; its Japanese comment is nothing the plugin reads.
    for (const host::LintFinding& f : host::lintSettings(file))
        ADD_FAILURE() << "packaging/doorctl.ini:" << f.line << ": " << f.message;
}

// A Markdown document as far as its facts go: its tables, each with the
// number of the heading it is under ("3.3", or "" under an unnumbered one) and
// every row's line and cells as written, and its fenced code blocks.
struct TableRow {
    int line;
    std::vector<std::string> cells;  // trimmed, markup kept
};
struct MarkdownTable {
    std::string section;
    std::vector<TableRow> rows;
};
struct MarkdownDocument {
    std::string path;
    std::vector<MarkdownTable> tables;
    std::vector<std::string> codeBlocks;  // each with its opening fence line
};

std::string trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    const std::size_t last = s.find_last_not_of(' ');
    return first == std::string_view::npos ? "" : std::string(s.substr(first, last - first + 1));
}

// The cells of a table row; "\|" is a bar inside a cell.
std::vector<std::string> rowCells(std::string_view line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += "\\|";
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(trimmed(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    if (!trimmed(cell).empty()) cells.push_back(trimmed(cell));
    return cells;
}

MarkdownDocument markdownDocument(const std::string& relative) {
    MarkdownDocument d{relative, {}, {}};
    std::istringstream lines(sourceFile(relative));
    std::string line;
    std::string section;
    std::string* block = nullptr;
    bool inTable = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("```", 0) == 0) {
            if (block == nullptr) {
                d.codeBlocks.push_back(line + "\n");
                block = &d.codeBlocks.back();
            } else {
                block = nullptr;
            }
            inTable = false;
            continue;
        }
        if (block != nullptr) {
            *block += line + "\n";
            continue;
        }
        if (line.rfind("#", 0) == 0) {
            const std::size_t title = line.find_first_not_of('#');
            const std::size_t end = line.find_first_not_of("0123456789.", title + 1);
            section = title == std::string::npos || end == title + 1
                          ? ""
                          : line.substr(title + 1, end - title - 1);
            if (!section.empty() && section.back() == '.') section.pop_back();
        }
        if (line.rfind("|", 0) != 0) {
            inTable = false;
            continue;
        }
        if (!inTable) d.tables.push_back({section, {}});
        inTable = true;
        d.tables.back().rows.push_back({number, rowCells(line)});
    }
    return d;
}

// A cell without its markup: no code quotes, no emphasis.
std::string plain(const std::string& cell) {
    std::string text;
    for (const char c : cell) {
        if (c != '`' && c != '*') text += c;
    }
    return trimmed(text);
}

// The code spans of a cell, and its words outside them.
std::vector<std::string> codeSpans(const std::string& cell) {
    std::vector<std::string> spans;
    for (std::size_t at = cell.find('`'); at != std::string::npos;) {
        const std::size_t end = cell.find('`', at + 1);
        if (end == std::string::npos) break;
        spans.push_back(cell.substr(at, end - at + 1));
        at = cell.find('`', end + 1);
    }
    return spans;
}
std::string prose(const std::string& cell) {
    std::string text;
    bool inCode = false;
    for (const char c : cell) {
        if (c == '`')
            inCode = !inCode;
        else if (!inCode && c != '*')
            text += c;
    }
    return text;
}

// A fact cell holds only code, numbers and signs (`DATA`, `5000`, **20**,
// 150 / 151, ≤ 500): nothing in it is to be translated.
bool factCell(const std::string& cell) {
    const std::string words = prose(cell);
    return std::none_of(words.begin(), words.end(),
                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// A code block without its scenario comments (a '#' after a blank, to the
// end of the line), which are translated; nothing else in a block is.
std::string withoutComments(const std::string& block) {
    std::istringstream lines(block);
    std::string line;
    std::string text;
    while (std::getline(lines, line)) {
        for (std::size_t at = line.find('#'); at != std::string::npos;
             at = line.find('#', at + 1)) {
            if (at == 0 || line[at - 1] == ' ') {
                line.erase(at);
                break;
            }
        }
        text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return text;
}

// The numbers written in a cell's words (5, 32.8, 1,000,000), outside its code.
std::set<std::string> numbers(const std::string& cell) {
    const std::string words = prose(cell);
    std::set<std::string> found;
    const auto digit = [&](std::size_t i) {
        return i < words.size() && words[i] >= '0' && words[i] <= '9';
    };
    for (std::size_t i = 0; i < words.size();) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (digit(end) || ((words[end] == '.' || words[end] == ',') && digit(end + 1))) ++end;
        found.insert(words.substr(i, end - i));
        i = end;
    }
    return found;
}

std::string where(const MarkdownDocument& d, const TableRow& row) {
    return d.path + ":" + std::to_string(row.line);
}

// The first table under the heading numbered `section`.
const MarkdownTable* tableIn(const MarkdownDocument& d, const std::string& section,
                             std::size_t index = 0) {
    for (const MarkdownTable& t : d.tables) {
        if (t.section == section && index-- == 0) return &t;
    }
    ADD_FAILURE() << d.path << ": no table " << index + 1 << " under heading " << section;
    return nullptr;
}

// The manual in each language, with the words its tables use where the
// English ones say yes, no, "Default slot" and "Key".
struct Manual {
    const char* path;
    const char* yes;
    const char* no;
    const char* slotHeading;
    const char* keyHeading;
};
constexpr Manual kManuals[] = {
    {"docs/manual.md", "yes", "no", "Default slot", "Key"},
    {"docs/manual.ja.md", "はい", "いいえ", "既定のスロット", "キー"},
};

// The manual's table of every key, row by row in the table's order: section,
// key, default and whether a created file holds it.
TEST(Documents, ManualKeyTableIsTheKeyTable) {
    for (const Manual& m : kManuals) {
        const MarkdownDocument d = markdownDocument(m.path);
        const MarkdownTable* t = tableIn(d, "3.3");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->rows.size(), kSettingKeys.size() + 2)
            << m.path << ": a header, a rule and a row per key";
        for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
            const SettingKey& k = kSettingKeys[i];
            const TableRow& row = t->rows[i + 2];
            ASSERT_EQ(row.cells.size(), 6u) << where(d, row) << ": " << k.name;
            EXPECT_EQ(plain(row.cells[0]), k.section) << where(d, row) << ": " << k.name;
            EXPECT_EQ(plain(row.cells[1]), k.name) << where(d, row);
            EXPECT_EQ(plain(row.cells[2]), defaultText(k)) << where(d, row) << ": " << k.name;
            EXPECT_EQ(plain(row.cells[5]), k.saved ? m.yes : m.no)
                << where(d, row) << ": " << k.name;
        }
    }
}

// The manual's panel and sound tables, row by row in the slot table's order:
// the default slot and the key that moves it.
TEST(Documents, ManualSlotTablesAreTheSlotTable) {
    for (const Manual& m : kManuals) {
        const MarkdownDocument d = markdownDocument(m.path);
        const auto check = [&](const std::string& section, const auto& table) {
            const MarkdownTable* t = tableIn(d, section);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->rows.size(), table.size() + 2)
                << m.path << " " << section << ": a header, a rule and a row each";
            EXPECT_EQ(plain(t->rows[0].cells[0]), m.slotHeading) << where(d, t->rows[0]);
            EXPECT_EQ(plain(t->rows[0].cells[1]), m.keyHeading) << where(d, t->rows[0]);
            for (std::size_t i = 0; i < table.size(); ++i) {
                const TableRow& row = t->rows[i + 2];
                EXPECT_EQ(plain(row.cells[0]), std::to_string(table[i].slot))
                    << where(d, row) << ": " << table[i].key;
                EXPECT_EQ(plain(row.cells[1]), table[i].key) << where(d, row);
            }
        };
        check("6", slot::kPanel);
        check("7", slot::kSound);
    }
}

// The manual's key names with their codes (two pairs of columns, codes
// running down the first pair, then the second) and its beacon types, in both
// tables that list them, are the interface's.
TEST(Documents, ManualKeyCodesAndBeaconsAreTheInterfaces) {
    for (const Manual& m : kManuals) {
        const MarkdownDocument d = markdownDocument(m.path);
        const MarkdownTable* keys = tableIn(d, "4.1");
        ASSERT_NE(keys, nullptr);
        ASSERT_EQ(2 * (keys->rows.size() - 2), kKeyNames.size()) << m.path << " 4.1";
        const std::size_t half = keys->rows.size() - 2;
        for (std::size_t code = 0; code < kKeyNames.size(); ++code) {
            const TableRow& row = keys->rows[2 + code % half];
            const std::size_t column = code < half ? 0 : 3;
            ASSERT_GT(row.cells.size(), column + 1) << where(d, row);
            EXPECT_EQ(plain(row.cells[column]), kKeyNames[code]) << where(d, row);
            EXPECT_EQ(plain(row.cells[column + 1]), std::to_string(code))
                << where(d, row) << ": the code of " << kKeyNames[code];
        }
        for (const MarkdownTable* beacons : {tableIn(d, "5"), tableIn(d, "11", 1)}) {
            ASSERT_NE(beacons, nullptr);
            ASSERT_EQ(beacons->rows.size(), beacon::kTypes.size() + 2)
                << where(d, beacons->rows[0]) << ": a header, a rule and a row per type";
            for (std::size_t i = 0; i < beacon::kTypes.size(); ++i) {
                EXPECT_EQ(plain(beacons->rows[i + 2].cells[0]),
                          std::to_string(beacon::kTypes[i].type))
                    << where(d, beacons->rows[i + 2]);
            }
        }
        // The lint's table gives each message the severity the lint prints,
        // or the exit status of a file it cannot check.
        const MarkdownTable* lint = tableIn(d, "10.1", 1);
        ASSERT_NE(lint, nullptr);
        for (std::size_t i = 2; i < lint->rows.size(); ++i) {
            const std::string severity = plain(lint->rows[i].cells.at(1));
            EXPECT_TRUE(severity == host::severityName(host::LintFinding::error) ||
                        severity == host::severityName(host::LintFinding::warning) ||
                        severity == host::severityName(host::LintFinding::note) ||
                        severity == "exit 2")
                << where(d, lint->rows[i]) << ": \"" << severity << "\" is no severity";
        }
    }
}

// Each document and its Japanese version give the same facts: the same
// tables in the same order under the same headings' numbers, each of the same
// size; every cell that holds only code and numbers the same; every code span
// and number of a cell in words there too (the words are translated); the lint's
// severities the same; and every code block the same.
TEST(Documents, JapaneseDocumentsGiveTheEnglishFacts) {
    const std::pair<const char*, const char*> pairs[] = {
        {"docs/manual.md", "docs/manual.ja.md"},
        {"docs/scenarios.md", "docs/scenarios.ja.md"},
        {"docs/recording.md", "docs/recording.ja.md"},
    };
    for (const auto& [english, japanese] : pairs) {
        const MarkdownDocument en = markdownDocument(english);
        const MarkdownDocument ja = markdownDocument(japanese);
        EXPECT_EQ(en.tables.size(), ja.tables.size()) << english << " and " << japanese;
        for (std::size_t t = 0; t < std::min(en.tables.size(), ja.tables.size()); ++t) {
            const MarkdownTable& a = en.tables[t];
            const MarkdownTable& b = ja.tables[t];
            const std::string pair = where(ja, b.rows[0]) + " (table " + std::to_string(t + 1) +
                                     ", as at " + where(en, a.rows[0]) + ")";
            EXPECT_EQ(a.section, b.section) << pair << ": under another heading";
            if (a.rows.size() != b.rows.size()) {
                ADD_FAILURE() << pair << ": " << b.rows.size() << " rows, the English "
                              << a.rows.size();
                continue;
            }
            for (std::size_t r = 0; r < a.rows.size(); ++r) {
                const TableRow& ra = a.rows[r];
                const TableRow& rb = b.rows[r];
                if (ra.cells.size() != rb.cells.size()) {
                    ADD_FAILURE() << where(ja, rb) << ": " << rb.cells.size()
                                  << " cells, the English " << ra.cells.size() << " at "
                                  << where(en, ra);
                    continue;
                }
                for (std::size_t c = 0; c < ra.cells.size(); ++c) {
                    const std::string& ca = ra.cells[c];
                    const std::string& cb = rb.cells[c];
                    if (factCell(ca)) {
                        EXPECT_EQ(cb, ca) << where(ja, rb) << ", column " << c + 1
                                          << ": not the fact of " << where(en, ra);
                        continue;
                    }
                    for (const std::string& span : codeSpans(ca)) {
                        EXPECT_NE(cb.find(span), std::string::npos)
                            << where(ja, rb) << ", column " << c + 1 << ": no " << span << " as at "
                            << where(en, ra);
                    }
                    const std::set<std::string> given = numbers(cb);
                    for (const std::string& n : numbers(ca)) {
                        EXPECT_TRUE(given.count(n)) << where(ja, rb) << ", column " << c + 1
                                                    << ": no " << n << " as at " << where(en, ra);
                    }
                }
            }
        }
        EXPECT_EQ(en.codeBlocks.size(), ja.codeBlocks.size()) << english << " and " << japanese;
        for (std::size_t i = 0; i < std::min(en.codeBlocks.size(), ja.codeBlocks.size()); ++i)
            EXPECT_EQ(withoutComments(ja.codeBlocks[i]), withoutComments(en.codeBlocks[i]))
                << japanese << ": code block " << i + 1 << " is not " << english << "'s";
    }
    // The lint's severities are words the program prints, not translated.
    const MarkdownDocument english = markdownDocument(kManuals[0].path);
    const MarkdownDocument japanese = markdownDocument(kManuals[1].path);
    const MarkdownTable* en = tableIn(english, "10.1", 1);
    const MarkdownTable* ja = tableIn(japanese, "10.1", 1);
    ASSERT_TRUE(en != nullptr && ja != nullptr && en->rows.size() == ja->rows.size());
    for (std::size_t i = 2; i < en->rows.size(); ++i)
        EXPECT_EQ(ja->rows[i].cells.at(1), en->rows[i].cells.at(1))
            << kManuals[1].path << ":" << ja->rows[i].line;
}

// Every statement a scenario may hold is shown in the scenario document: a
// code span in the first cell of a table's row that begins with its word, or
// a line of a code block that does (the expectation's form, the example's
// title). A verb added to the language without its row fails here.
TEST(Documents, ScenarioDocumentShowsEveryStatement) {
    const MarkdownDocument doc = markdownDocument("docs/scenarios.md");
    const auto beginsWith = [](std::string_view text, std::string_view word) {
        return text.starts_with(word) &&
               (text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '`');
    };
    for (std::string_view word : host::kVerbWords) {
        bool shown = false;
        for (const MarkdownTable& t : doc.tables) {
            for (const TableRow& r : t.rows) {
                if (r.cells.empty()) continue;
                for (const std::string& span : codeSpans(r.cells[0]))
                    shown = shown || beginsWith(std::string_view(span).substr(1), word);
            }
        }
        for (const std::string& block : doc.codeBlocks) {
            std::istringstream lines(block);
            for (std::string line; std::getline(lines, line);)
                shown = shown || beginsWith(line, word);
        }
        EXPECT_TRUE(shown) << doc.path << ": no table row or code block shows the statement \""
                           << word << "\" (a verb of DOORCTL_SCENARIO_VERBS, "
                           << "host/run/scenario_text.h)";
    }
}

// Every subcommand of the command table is described in the README's list
// of commands and where the manual meets it: a subcommand added without its
// words there fails here.
TEST(Documents, ReadmeAndManualNameEveryCommand) {
    const std::string readme = sourceFile("README.md");
    const std::string manual = sourceFile("docs/manual.md");
    for (const host::CommandEntry& c : host::commands()) {
        const std::string named = "atshost " + std::string(c.name);
        EXPECT_NE(readme.find("`" + named), std::string::npos)
            << "README.md: no `" << named << " ...` for the entry \"" << c.name
            << "\" of kCommands (host/command_table.cpp)";
        EXPECT_NE(manual.find(named), std::string::npos)
            << "docs/manual.md: no " << named << " for the entry \"" << c.name
            << "\" of kCommands (host/command_table.cpp)";
    }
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
