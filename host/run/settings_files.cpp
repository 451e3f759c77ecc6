#include "host/run/settings_files.h"

#include <memory>
#include <string_view>

#include "host/lint/ansi_reading.h"
#include "ini/encoding.h"
#include "ini/ini.h"
#include "ini/profile_text.h"
#include "os/text_file.h"
#include "po/messages.h"
#include "settings/keys.h"
#include "settings/slot_map_files.h"

namespace host {
namespace {

// Views into `text`, which the caller keeps: no copy of each line.
std::vector<std::string_view> lines(const std::string& text) {
    std::vector<std::string_view> out;
    ini::scan(text, [&](const ini::Line& l) { out.push_back(l.text); });
    return out;
}

// Sets the scenario's lines into the base one at a time. A set changes one
// run of lines (a key rewritten, or a key or section added), so the lines
// before and after it keep their origins. Origins are kept as numbers until
// the end (a base line, or a scenario line as its negative), so that a big
// base file costs no string per line and set.
RunSettingsFile build(std::string name, const std::optional<SettingsSource>& base,
                      const std::vector<SettingLine>& set, const std::string& scenarioFile) {
    // A UTF-16 base is set into and written as the text the plugin reads
    // from it, so the run reads what the plugin would.
    auto text = std::make_unique<std::string>(base ? ini::decode(base->text) : std::string());
    std::vector<std::string_view> was = lines(*text);
    std::vector<long> origin(was.size());
    for (std::size_t i = 0; i < was.size(); ++i) origin[i] = static_cast<long>(i + 1);
    for (const SettingLine& s : set) {
        auto next = std::make_unique<std::string>(iniText({s}, *text));
        const std::vector<std::string_view> now = lines(*next);
        std::size_t head = 0;
        while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
        std::size_t tail = 0;
        while (tail < was.size() - head && tail < now.size() - head &&
               was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        const auto changedEnd = origin.begin() + static_cast<std::ptrdiff_t>(was.size() - tail);
        const auto at =
            origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(head), changedEnd);
        origin.insert(at, now.size() - tail - head, -static_cast<long>(s.line));
        text = std::move(next);
        was = now;
    }
    RunSettingsFile out{std::move(name), std::move(*text), {}, base ? base->origin : ""};
    out.origin.reserve(origin.size());
    for (const long o : origin) {
        out.origin.push_back(o > 0 ? base->origin + ":" + std::to_string(o)
                                   : scenarioFile + ":" + std::to_string(-o));
    }
    return out;
}

}  // namespace

std::vector<RunSettingsFile> runSettingsFiles(const ScenarioSettings& settings,
                                              const std::string& scenarioFile,
                                              const std::string& pluginSettings) {
    std::vector<RunSettingsFile> out;
    if (settings.atsIniFile || !settings.atsIni.empty())
        out.push_back(build("ATS.ini", settings.atsIniFile, settings.atsIni, scenarioFile));
    if (settings.pluginIniFile || !settings.pluginIni.empty())
        out.push_back(
            build(pluginSettings, settings.pluginIniFile, settings.pluginIni, scenarioFile));
    return out;
}

namespace {

// The line of `f` the reader takes [section] key from: the first of its
// name in the first such section; 0 for none.
int lineOf(const RunSettingsFile& f, std::string_view section, std::string_view key) {
    int line = 0;
    bool inFirst = false;
    bool pastFirst = false;
    ini::scan(f.text, [&](const ini::Line& l) {
        if (l.kind == ini::Kind::section) {
            pastFirst = pastFirst || inFirst;
            inFirst = !pastFirst && ini::sameName(l.name, section);
            return true;
        }
        if (!inFirst || l.kind != ini::Kind::key || !ini::sameName(l.name, key)) return true;
        line = l.number;
        return false;
    });
    return line;
}

std::string originIn(const RunSettingsFile& f, std::string_view section, std::string_view key) {
    const int line = lineOf(f, section, key);
    return line > 0 && static_cast<std::size_t>(line) <= f.origin.size()
               ? f.origin[static_cast<std::size_t>(line) - 1]
               : f.name;
}

}  // namespace

std::map<std::string, Binding> bindingsOf(const std::vector<RunSettingsFile>& files) {
    std::map<std::string, Binding> out;
    for (const SettingKey& k : kSettingKeys) {
        if (!k.isInt) out[std::string(k.name)] = {std::string(k.textDefault), {}};
    }
    for (const RunSettingsFile& f : files) {
        for (auto& [name, binding] : out) {
            const auto value = ini::find(f.text, "Key", name);
            if (!value) continue;
            binding.key = std::string(value->substr(0, ini::kMaxText));
            binding.origin = originIn(f, "Key", name);
        }
    }
    return out;
}

std::string settingOrigin(const std::vector<RunSettingsFile>& files, std::string_view section,
                          std::string_view key) {
    for (auto f = files.rbegin(); f != files.rend(); ++f) {
        if (ini::find(f->text, section, key)) return originIn(*f, section, key);
    }
    return {};
}

SlotMap slotMapOf(const std::vector<std::string_view>& files) {
    return slotmap::slotMapOfFiles(files);
}

SlotMap slotMapOf(const std::vector<RunSettingsFile>& files) {
    std::vector<std::string_view> texts;
    for (const RunSettingsFile& f : files) texts.push_back(f.text);
    return slotMapOf(texts);
}

std::vector<SettingsFinding> lintRunSettings(const std::vector<RunSettingsFile>& files,
                                             std::optional<unsigned> codePage) {
    std::vector<SettingsFinding> out;
    for (const RunSettingsFile& f : files) {
        const std::optional<AnsiReading> ansi =
            ansiReadingOf(f.text, codePage.value_or(os::ansiCodePage()));
        for (const LintFinding& finding : lintSettings(f.text, ansi ? &*ansi : nullptr)) {
            const auto line = static_cast<std::size_t>(finding.line);
            const std::string where =
                finding.line > 0 && line <= f.origin.size() ? f.origin[line - 1]
                : !f.source.empty()                         ? f.source
                                    : messages::trf("%s (as written beside the plugin)", f.name);
            out.push_back({finding, where});
        }
    }
    return out;
}

std::string findingText(const SettingsFinding& f) {
    return f.where + ": " + messages::trc("severity", severityName(f.finding.severity)) + ": " +
           f.finding.message;
}

}  // namespace host
