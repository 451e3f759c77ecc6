// The settings pre-pass: settings come first in a scenario, but a key named
// by its binding needs them all, so they are read before any statement.
#include "host/run/scenario_parser.h"
#include "host/run/settings_files.h"
#include "ini/ini.h"
#include "os/input_file.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {

std::string iniText(const std::vector<SettingLine>& lines, std::string base) {
    std::string text = std::move(base);
    for (const SettingLine& s : lines) text = ini::update(text, s.section, s.key, s.value);
    return text;
}

namespace {

// The settings, or the one line that says why they cannot be read.
std::optional<SettingsSource> readSettings(const std::filesystem::path& path, std::string& error) {
    os::InputFile in =
        os::readInputFile(path, messages::NC_("file kind", "settings file"), os::kRunSettingsLimit);
    if (!in.bytes) {
        error = in.error;
        return std::nullopt;
    }
    // Named as the system writes paths: a scenario's folder joined with the
    // statement's path would mix separators on Windows.
    return SettingsSource{os::utf8Of(std::filesystem::path(path).make_preferred()),
                          std::move(*in.bytes)};
}

}  // namespace

void readScenarioSettings(const SettingsStatements& statements, const std::string& file,
                          const SettingsFiles& given, StatementParser& parser,
                          std::vector<std::string>& errors) {
    Scenario& scenario = parser.scenario();
    // The author's files: the command line's, else the scenario's first
    // statement of each kind, by path relative to the scenario's folder.
    const std::filesystem::path folder = os::pathFromUtf8(file).parent_path();
    auto base = [&](const std::optional<std::filesystem::path>& path, Verb verb,
                    std::optional<SettingsSource>& into) {
        std::string error;
        if (path) {
            into = readSettings(*path, error);
            if (!into) errors.push_back(error);
            return;
        }
        for (const auto& [n, w] : statements) {
            if (w[0] != verbWord(verb) || w.size() != 2) continue;
            const std::filesystem::path p = folder / os::pathFromUtf8(w[1]);
            into = readSettings(p, error);
            if (!into) parser.unreadable(n, error);
            return;
        }
    };
    base(given.pluginIni, Verb::settingsFile, scenario.pluginIniFile);
    base(given.atsIni, Verb::atsIniFile, scenario.atsIniFile);
    std::size_t settingLines = 0;
    for (const auto& [n, w] : statements) {
        const Verb verb = *verbNamed(w[0]);
        if ((verb == Verb::setting || verb == Verb::atsIni) && w.size() == 4) {
            if (++settingLines > kScenarioSettingLimit) {
                errors.push_back(file + ":" + std::to_string(n) + ": " +
                                 messages::trf("a scenario has at most %d setting and ats-ini "
                                               "lines: put the rest in a settings-file",
                                               kScenarioSettingLimit));
                break;
            }
            (verb == Verb::setting ? scenario.pluginIni : scenario.atsIni)
                .push_back({n, w[1], w[2], w[3]});
        }
    }
    // The plugin's file name matters only to the file the run writes.
    const std::vector<RunSettingsFile> files = runSettingsFiles(scenario, file, "plugin.ini");
    scenario.bindings = bindingsOf(files);
    scenario.slots = slotMapOf(files);
    for (const Unwritten& u : unwrittenMeanings(scenario.slots)) {
        const std::string_view section =
            u.array == Array::panel ? slotmap::kPanelSection : slotmap::kSoundSection;
        scenario.offOrigins[std::string(section) + " " + std::string(u.info->key)] =
            settingOrigin(files, section, u.info->key);
    }
}

}  // namespace host
