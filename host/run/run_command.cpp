#include <fstream>
#include <iostream>
#include <utility>

#include "host/commands.h"
#include "host/lint/ansi_reading.h"
#include "host/load/process.h"
#include "host/options.h"
#include "host/report/clean_text.h"
#include "host/report/json.h"
#include "host/report/svg.h"
#include "host/run/recording_proxy.h"
#include "host/run/runner.h"
#include "host/run/settings_files.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace {

// The files the run puts beside the plugin, judged as `atshost lint` would,
// before anything runs, and also when the scenario itself has errors: a
// scenario's settings mistakes are the author's too, and a press the
// author's file makes impossible is explained by its line. In a table they
// head the timeline; CSV keeps its rows and gets them on the error stream;
// JSONL gets objects of their own. True when one is an error or a warning.
bool printSettingsFindings(const ParseResult& scenario, const std::filesystem::path& plugin,
                           bool proxy, const std::string& format, unsigned codePage) {
    // `plugin`: the one whose settings file the run writes.
    const std::string settingsName =
        std::filesystem::path(plugin.filename()).replace_extension(".ini").string();
    std::vector<RunSettingsFile> files =
        runSettingsFiles(scenario.settings, scenario.file, settingsName);
    // Beside the proxy that name is its own atsrec.ini, not a plugin's
    // settings file.
    if (proxy) std::erase_if(files, [&](const auto& f) { return f.name == settingsName; });
    const std::vector<SettingsFinding> findings = lintRunSettings(files, codePage);
    const bool failed = !scenario.scenario;
    bool serious = false;
    for (const SettingsFinding& f : findings) {
        if (f.finding.severity != LintFinding::note) serious = true;
        if (format == "jsonl" && !failed) {
            std::cout << "{\"type\":\"lint\",\"where\":" << jsonString(f.where)
                      << ",\"severity\":\"" << severityName(f.finding.severity)
                      << "\",\"message\":" << jsonString(f.finding.message) << "}\n";
        } else {
            (format == "table" && !failed ? std::cout : std::cerr)
                << messages::trf("settings: %s", printable(findingText(f))) << "\n";
        }
    }
    if (!findings.empty() && format == "table" && !failed) std::cout << "\n";
    return serious;
}

// A word on the run itself, before the timeline: a paragraph of the table,
// a line on the error stream beside CSV, an object of JSONL.
void printNote(const std::string& text, const std::string& format) {
    if (format == "jsonl")
        std::cout << "{\"type\":\"note\",\"message\":" << jsonString(text) << "}\n";
    else
        (format == "table" ? std::cout : std::cerr) << text << "\n\n";
}

// The lines a plugin added to its logs, after the timeline: a table and CSV
// as text (CSV on the error stream, to keep its rows), JSONL as objects.
void printLogs(const std::vector<PluginLog>& logs, const std::string& format) {
    for (const PluginLog& log : logs) {
        if (format == "jsonl") {
            for (const std::string& line : log.lines) {
                std::cout << "{\"type\":\"log\",\"file\":" << jsonString(log.file)
                          << ",\"line\":" << jsonString(line) << "}\n";
            }
            continue;
        }
        std::ostream& out = format == "table" ? std::cout : std::cerr;
        out << (format == "table" ? "\n" : "")
            << messages::trf("%s, written beside the plugin during the run:", log.file) << "\n";
        for (const std::string& line : log.lines) out << "  " << line << "\n";
    }
}

}  // namespace

int handlers::run(const ParsedArgs& parsed) {
    const std::vector<std::string>& positional = parsed.positional;
    const std::string format = parsed.value("--format", "table");
    const std::string svgFile = parsed.value("--svg");
    RunOptions options;
    options.keepFolder = parsed.has("--keep");
    const int timeout = static_cast<int>(parsed.number("--timeout", kDefaultTimeoutSeconds));
    const unsigned codePage = codePageOf(parsed);
    // Resolve paths before the run moves into its own folder.
    const std::filesystem::path plugin = std::filesystem::absolute(os::pathFromUtf8(positional[0]));
    SettingsFiles given;
    if (parsed.has("--settings")) given.pluginIni = os::pathFromUtf8(parsed.value("--settings"));
    if (parsed.has("--ats-ini")) given.atsIni = os::pathFromUtf8(parsed.value("--ats-ini"));
    const bool isProxy = isRecordingProxy(plugin);
    // The proxy run as it stands in a train: its atsrec.ini and the plugin
    // that names beside it, and the scenario's settings and bindings that
    // plugin's (its own file, unless --settings gives another).
    const ProxyInTrain train =
        isProxy && !parsed.has("--record") ? proxyInTrain(plugin) : ProxyInTrain{};
    if (!train.plugin.empty()) {
        options.companions = {train.settings, train.plugin};
        options.settingsName =
            os::utf8Of(std::filesystem::path(train.plugin.filename()).replace_extension(".ini"));
        if (!given.pluginIni && !train.pluginSettings.empty())
            given.pluginIni = train.pluginSettings;
    }
    ParseResult scenario = loadScenario(os::pathFromUtf8(positional[1]), given);
    if (parsed.has("--record")) {
        if (isProxy) {
            std::cerr << "atshost run: "
                      << messages::trf(
                             "%s is the recording proxy itself: give the plugin to "
                             "record, and --record runs it behind the proxy",
                             positional[0])
                      << "\n";
            return 2;
        }
        const ProxyFound proxy = findRecordingProxy(plugin);
        if (proxy.path.empty()) {
            std::cerr << "atshost run: " << proxy.error << "\n";
            return 2;
        }
        options.proxy = proxy.path;
        options.recordTo =
            std::filesystem::absolute(os::pathFromUtf8(parsed.value("--record"))).make_preferred();
        // As given, so that the command reads as the one that was typed.
        auto word = [](const std::string& s) {
            return s.find(' ') == std::string::npos ? s : "\"" + s + "\"";
        };
        options.replayCommand =
            "atshost replay " + word(parsed.value("--record")) + " --plugin " + word(positional[0]);
    }
    if (!train.plugin.empty()) {
        const std::string proxyName = os::utf8Of(plugin.filename());
        const std::string proxySettings =
            os::utf8Of(std::filesystem::path(train.settings).make_preferred());
        printNote(
            train.pluginSettings.empty()
                ? messages::trf("%s is the recording proxy: run as in the train's folder, "
                                "with its %s and the plugin it names, %s; the recording "
                                "stays in the run's folder (--keep keeps it)",
                                proxyName, proxySettings, train.pluginName)
                : messages::trf(
                      "%s is the recording proxy: run as in the train's folder, with its "
                      "%s and the plugin it names, %s, with %s; the recording stays in "
                      "the run's folder (--keep keeps it)",
                      proxyName, proxySettings, train.pluginName,
                      os::utf8Of(std::filesystem::path(train.pluginSettings).make_preferred())),
            format);
    } else if (isProxy) {
        printNote(recordingProxyNotice(os::utf8Of(plugin.filename())), format);
    }
    const bool settingsFail =
        printSettingsFindings(scenario, train.plugin.empty() ? plugin : train.plugin,
                              isProxy && train.plugin.empty(), format, codePage);
    if (!scenario.scenario) {
        for (const std::string& e : scenario.errors) std::cerr << printable(e) << "\n";
        return 2;
    }
    const std::string lamps = parsed.value("--lamps", "auto");
    const bool strict = parsed.has("--strict");
    const std::filesystem::path svgPath =
        svgFile.empty() ? std::filesystem::path()
                        : std::filesystem::absolute(os::pathFromUtf8(svgFile)).make_preferred();
    // What is said before the plugin runs is out before a crash or a hang ends the process.
    std::cout.flush();
    process::reportCrashes();
    process::watchCalls(timeout);
    process::setCrashContext(messages::tr("while loading").c_str());
    // Moved, not copied: a long drive's calls are kept once.
    Scenario run = std::move(*scenario.scenario);
    for (const auto& [line, text] : run.notes)
        printNote(printable(run.file + ":" + std::to_string(line) + ": " +
                            messages::trc("severity", "note") + ": " + text),
                  format);
    if (isProxy && train.plugin.empty() && !run.pluginIni.empty()) {
        // Its atsrec.ini is no plugin's settings file: the scenario's lines
        // belong to the plugin behind it, which --record gives them to.
        printNote(messages::tr(
                      "the scenario's setting lines are not written into the proxy's atsrec.ini"),
                  format);
        run.pluginIni.clear();
    }
    RunOutcome outcome = runScenario(run, plugin, options);
    process::leavePlugin();
    if (!outcome.loaded) {
        std::cerr << "atshost run: " << outcome.error << "\n";
        return 2;
    }
    writeTrace(std::cout, outcome.trace, format);
    printLogs(outcome.logs, format);
    std::cout.flush();
    if (!options.recordTo.empty()) {
        if (!outcome.recordError.empty()) {
            std::cerr << "atshost run: --record: " << outcome.recordError << "\n";
            return 2;
        }
        std::cerr << messages::trf("recording written to %s (replay it with: %s)",
                                   os::utf8Of(options.recordTo), options.replayCommand)
                  << "\n";
    }
    if (!outcome.sandbox.empty())
        std::cerr << messages::trf("plugin folder kept: %s", outcome.sandbox) << "\n";
    if (!svgPath.empty()) {
        std::ofstream out(svgPath, std::ios::binary);
        SvgOptions svg;
        svg.lamps = lamps == "on"    ? LampLane::on
                    : lamps == "off" ? LampLane::off
                                     : LampLane::automatic;
        writeSvg(out, outcome.trace, svg);
        out.close();
        if (!out) {
            std::cerr << "atshost run: " << messages::trf("cannot write %s", os::utf8Of(svgPath))
                      << "\n";
            return 2;
        }
        std::cerr << messages::trf("timeline picture written to %s", os::utf8Of(svgPath)) << "\n";
    }
    if (format == "jsonl") {
        // The verdict as the last line, for tools that read only the stream.
        std::cout << "{\"type\":\"result\",\"expectations\":" << outcome.expectationsChecked
                  << ",\"failures\":[";
        for (std::size_t i = 0; i < outcome.failures.size(); ++i)
            std::cout << (i ? "," : "") << jsonString(outcome.failures[i]);
        std::cout << "],\"not_checked\":[";
        for (std::size_t i = 0; i < outcome.notChecked.size(); ++i)
            std::cout << (i ? "," : "") << jsonString(outcome.notChecked[i]);
        std::cout << "]}\n";
        std::cout.flush();
    }
    for (const std::string& f : outcome.notChecked) std::cerr << printable(f) << "\n";
    for (const std::string& f : outcome.failures) std::cerr << printable(f) << "\n";
    const std::size_t n = outcome.expectationsChecked;
    const std::size_t unchecked = outcome.notChecked.size();
    const bool settingsFailed = strict && settingsFail;
    if (settingsFailed) {
        std::cerr << "atshost run: --strict: "
                  << messages::tr("the settings files have errors or warnings (above)") << "\n";
    }
    const bool uncheckedFailed = strict && unchecked > 0;
    if (uncheckedFailed) {
        std::cerr << "atshost run: --strict: "
                  << messages::trn(
                         "an expectation names a meaning the settings write nowhere "
                         "(above)",
                         "expectations name a meaning the settings write nowhere "
                         "(above)",
                         static_cast<std::int64_t>(unchecked))
                  << "\n";
    }
    // Counted apart: an expectation not checked is neither met nor failed.
    const std::string notCheckedText =
        unchecked == 0 ? std::string()
                       : messages::trf(", %d not checked (on meanings written nowhere)", unchecked);
    const auto count = static_cast<std::int64_t>(n);
    if (outcome.failures.empty()) {
        std::cerr << messages::trnf("%d expectation met%s", "%d expectations met%s", count, count,
                                    notCheckedText)
                  << "\n";
        return settingsFailed || uncheckedFailed ? 1 : 0;
    }
    std::cerr << messages::trnf("%d of %d expectation failed%s", "%d of %d expectations failed%s",
                                count, outcome.failures.size(), count, notCheckedText)
              << "\n";
    return 1;
}

}  // namespace host
