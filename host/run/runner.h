// Replays a scenario against a plugin the way the host would: a fresh folder
// with the scenario's settings files, library load, Load, SetVehicleSpec and
// Initialize, then the scenario's calls and frames, Dispose and unload (the
// host's Load, Dispose and start only where the scenario makes none itself).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/model/scenario.h"
#include "host/report/trace.h"
#include "host/run/plugin_logs.h"

namespace host {

struct RunOutcome {
    bool loaded = false;
    std::string error;  // why the plugin could not be run
    Trace trace;
    std::vector<std::string> failures;  // "FILE:LINE: expected ..., got ..."
    std::size_t expectationsChecked = 0;
    // "FILE:LINE: not checked: expect ...: why", for each expectation on a
    // meaning the settings write nowhere; not among those checked.
    std::vector<std::string> notChecked;
    std::string sandbox;  // the folder, when kept
    // What the plugin added to log files beside itself during the run.
    std::vector<PluginLog> logs;
    std::string recordError;  // with RunOptions::recordTo: why no whole recording was kept
};

struct RunOptions {
    bool keepFolder = false;
    // Load this recording proxy beside the plugin, in its place, with an
    // atsrec.ini that names the plugin, and copy its recording here.
    std::filesystem::path proxy;
    std::filesystem::path recordTo;
    // The command that replays it, for the line that says where it is.
    std::string replayCommand;
    // Files copied beside the plugin as they are (the proxy's atsrec.ini and
    // the plugin it names, as in a train's folder), and the name of the
    // settings file the scenario's settings go into when it is not the
    // plugin's own (that plugin's, behind the proxy).
    std::vector<std::filesystem::path> companions;
    std::string settingsName;
};

RunOutcome runScenario(const Scenario& scenario, const std::filesystem::path& plugin,
                       const RunOptions& options);

// The failures of the scenario's expectations over a recorded trace.
std::vector<std::string> checkExpectations(const Scenario& scenario, const Trace& trace);
// The same, from the verdicts already taken.
std::vector<std::string> failuresOf(const Scenario& scenario, const std::vector<std::string>& got);
// The expectations on meanings the settings write nowhere, each with why.
std::vector<std::string> uncheckedExpectations(const Scenario& scenario);
// For each expectation, what the trace shows instead ("off at 12.016s"), or
// empty when it is met.
std::vector<std::string> verdicts(const Scenario& scenario, const Trace& trace);

}  // namespace host
