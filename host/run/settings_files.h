// The settings files a run puts beside the plugin: the author's own file (if
// any) with the scenario's lines set in it, each line knowing where it came
// from, so that the lint's findings point at the author's file or at the
// scenario line that wrote them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/lint/lint.h"
#include "host/model/scenario.h"

namespace host {

struct RunSettingsFile {
    std::string name;                 // "doorctl.ini" or "ATS.ini", as written in the folder
    std::string text;                 // what is written
    std::vector<std::string> origin;  // for each line of `text`: "FILE:LINE"
    std::string source;               // the author's file it is made from, as given; or empty
};

// The files the settings of `scenarioFile` have the run write, ATS.ini
// first; `pluginSettings` is the name of the file the plugin reads beside
// itself.
std::vector<RunSettingsFile> runSettingsFiles(const ScenarioSettings& settings,
                                              const std::string& scenarioFile,
                                              const std::string& pluginSettings);

// The key bindings the plugin ends up with when it reads `files` in order
// (defaults, then each file over the earlier ones), with the line of each.
std::map<std::string, Binding> bindingsOf(const std::vector<RunSettingsFile>& files);

// The "FILE:LINE" the plugin takes [section] key from when it reads `files`
// in order (the last file that has it, the first such line in its first
// such section); empty when none has it.
std::string settingOrigin(const std::vector<RunSettingsFile>& files, std::string_view section,
                          std::string_view key);

struct SettingsFinding {
    LintFinding finding;
    std::string where;  // "FILE:LINE", or the file written for a finding on the whole file
};

// Where the plugin writes each meaning when it reads `files` in order (their
// bytes, in any of the encodings the plugin reads): each key from the last
// file that gives it, as the plugin layers its own file over ./ATS.ini.
SlotMap slotMapOf(const std::vector<std::string_view>& files);
// The same for the files a run writes, ATS.ini first.
SlotMap slotMapOf(const std::vector<RunSettingsFile>& files);

// The lint's findings on each file, in file order; a file that is ANSI text
// quoted as read in `codePage` (by default the system's ANSI code page).
std::vector<SettingsFinding> lintRunSettings(const std::vector<RunSettingsFile>& files,
                                             std::optional<unsigned> codePage = std::nullopt);

// "author.ini:3: error: ...", as the lint command prints a finding.
std::string findingText(const SettingsFinding& f);

}  // namespace host
