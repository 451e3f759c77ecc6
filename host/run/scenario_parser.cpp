// A scenario's lines, read in two passes: the settings first (the settings
// pre-pass), then every statement in order through the verb table.
#include "host/run/scenario_parser.h"

#include <algorithm>
#include <cstdio>

#include "host/report/clean_text.h"
#include "os/input_file.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace {

constexpr std::size_t kListedErrors = 100;

// A scenario is text: a control character (other than tab) is named, since
// it would print as nothing.
Words lineWords(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            throw ScenarioError{messages::trf(
                "control character %s (byte %s) at column %d: a scenario is plain text",
                controlName(c), code, i + 1)};
        }
    }
    return splitWords(line);
}

}  // namespace

ParseResult parseScenario(std::string_view text, const std::string& file,
                          const SettingsFiles& given) {
    ParseResult result;
    // Only the settings keep their words; every statement keeps its line,
    // split again when it is parsed, so that a big scenario costs a few
    // bytes per line, not a vector of words.
    SettingsStatements statements;
    std::vector<std::pair<int, std::size_t>> lines;  // line number, where it starts
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    auto lineAt = [&](std::size_t begin) {
        std::string_view line = text.substr(begin, text.find('\n', begin) - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::string_view line = lineAt(pos);
        ++lineNo;
        try {
            Words w = lineWords(line);
            if (!w.empty()) lines.emplace_back(lineNo, pos);
            if (!w.empty()) {
                if (const std::optional<Verb> verb = verbNamed(w[0]); verb && isSettingsVerb(*verb))
                    statements.emplace_back(lineNo, std::move(w));
            }
        } catch (const ScenarioError& e) {
            result.errors.push_back(file + ":" + std::to_string(lineNo) + ": " + e.message);
            if (result.errors.size() >= kListedErrors) break;
        }
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    // A file of bad lines is said to be one after its first errors, so that
    // neither the messages nor the time grow with it.
    auto stopped = [&] {
        if (result.errors.size() < kListedErrors) return false;
        result.errors.push_back(file + ": " +
                                messages::trf("stopped after %d errors", kListedErrors));
        return true;
    };
    if (stopped()) return result;
    StatementParser parser(file);
    readScenarioSettings(statements, file, given, parser, result.errors);
    result.file = file;
    result.settings = static_cast<const ScenarioSettings&>(parser.scenario());
    for (const auto& [n, begin] : lines) {
        try {
            parser.statement(n, lineWords(lineAt(begin)));
        } catch (const ScenarioError& e) {
            result.errors.push_back(file + ":" + std::to_string(n) + ": " + e.message);
            if (result.errors.size() >= kListedErrors) break;
        }
    }
    if (stopped()) return result;
    parser.finish();
    if (result.errors.empty() && parser.scenario().frames == 0) {
        result.errors.push_back(file + ":" + std::to_string(lineNo) + ": " +
                                messages::tr("the scenario runs no frame"));
    }
    if (result.errors.empty()) result.scenario = std::move(parser.scenario());
    return result;
}

ParseResult loadScenario(const std::filesystem::path& path, const SettingsFiles& given) {
    os::InputFile in = os::readInputFile(path, messages::NC_("file kind", "scenario"));
    if (!in.bytes) {
        ParseResult r;
        r.errors.push_back(in.error);
        return r;
    }
    // Named in messages as the system writes paths (no mixed separators).
    return parseScenario(*in.bytes, os::utf8Of(std::filesystem::path(path).make_preferred()),
                         given);
}

}  // namespace host
