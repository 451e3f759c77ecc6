#include "host/run/runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "host/load/plugin.h"
#include "host/load/process.h"
#include "host/load/sandbox.h"
#include "host/model/call_values.h"
#include "host/model/trace_recorder.h"
#include "host/replay/open_recording.h"
#include "host/run/recording_proxy.h"
#include "host/run/settings_files.h"
#include "os/folder_watch.h"
#include "os/input_file.h"
#include "os/utf8_path.h"
#include "po/messages.h"
#include "recording/reader.h"

namespace host {
namespace {

// Where the proxy writes its recordings, in the run's folder.
constexpr const char* kRecordingsFolder = "recordings";

// How long a run waits for the proxy's writer, which Dispose does not wait
// for, to write the recording's end, and then to log it.
constexpr std::chrono::seconds kRecordingEndWait{10};
constexpr std::chrono::seconds kEndedLineWait{2};
// A change notification can be lost (a network folder, say): a wait looks
// again after this long all the same.
constexpr long long kLookAgainMs = 1000;

// Waits for `watch` to see a change, at most until `until`; false once that
// has passed.
bool waitForChange(os::FolderWatch& watch, std::chrono::steady_clock::time_point until) {
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                               until - std::chrono::steady_clock::now())
                               .count();
    if (left <= 0) return false;
    watch.wait(static_cast<int>(std::min(left, kLookAgainMs)));
    return true;
}

struct Copied {
    std::string error;  // what stood in the way; empty when copied
    // Read a block at a time: its header, end and frame count, not its events.
    std::unique_ptr<rec::RecordingFile> recording;
};

// Copies the one recording the proxy made in `folder` to `to`. `waitForEnd`:
// after Dispose, which does not wait for the proxy's writer, give it time to
// write the end.
Copied copyRecording(const std::filesystem::path& folder, const std::filesystem::path& to,
                     bool waitForEnd) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".atsrec") found.push_back(e.path());
    }
    if (found.size() != 1) {
        return {messages::trf("the recording proxy made %d recordings, not one: see its log",
                              found.size()),
                {}};
    }
    std::unique_ptr<rec::RecordingFile> r;
    const auto until = std::chrono::steady_clock::now() + kRecordingEndWait;
    os::FolderWatch watch(folder);
    for (;;) {
        r = std::make_unique<rec::RecordingFile>(found[0]);
        if (!waitForEnd || !r->result().recording || r->recording().end || r->recording().tail)
            break;
        if (!waitForChange(watch, until)) break;
    }
    if (!r->result().recording) r.reset();
    std::filesystem::copy_file(found[0], to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return {messages::trf("cannot write %s: %s", os::utf8Of(to), ec.message()), {}};
    return {{}, std::move(r)};
}

// Copies the recording of a whole run to `to`; why not, when it cannot.
std::string keepRecording(const std::filesystem::path& folder, const std::filesystem::path& to) {
    const Copied c = copyRecording(folder, to, true);
    if (!c.error.empty()) return c.error;
    // Kept all the same, for what it holds; but not called a recording of the run.
    if (!c.recording || !c.recording->recording().end || c.recording->recording().tail)
        return messages::trf("%s holds the recording only as far as the proxy wrote it",
                             os::utf8Of(to));
    return {};
}

// After a crash or a hang, which end the process: the recording as far as
// it goes, and what it holds.
void keepAfterFault(const std::filesystem::path& folder, const std::filesystem::path& to,
                    const std::string& replay) {
    const Copied c = copyRecording(folder, to, false);
    if (!c.error.empty()) {
        std::cerr << "atshost run: --record: " << c.error << "\n";
        return;
    }
    std::string holds;
    if (c.recording && !crashText(c.recording->recording()).empty())
        holds = messages::trf("it ends where %s", crashText(c.recording->recording()));
    else
        holds = messages::trf("as far as the proxy wrote it, without its end (%d frames)",
                              c.recording ? c.recording->totals().frames : 0);
    std::cerr << messages::trf("recording written to %s: %s (replay it with: %s)", os::utf8Of(to),
                               holds, replay)
              << "\n";
}

// Whether a line of the logs holds `text`.
bool logsTell(const std::vector<PluginLog>& logs, std::string_view text) {
    for (const PluginLog& log : logs) {
        for (const std::string& line : log.lines) {
            if (line.find(text) != std::string::npos) return true;
        }
    }
    return false;
}

// The run's folder: the plugin, the files beside it and the scenario's
// settings. Gives the library to load: the plugin, or the recording proxy
// in its place, as the simulator would load it.
std::filesystem::path prepareFolder(Sandbox& sandbox, const Scenario& scenario,
                                    const std::filesystem::path& pluginFile,
                                    const RunOptions& options) {
    for (const std::filesystem::path& f : options.companions)
        std::filesystem::copy_file(f, sandbox.dir() / f.filename());
    const std::string settingsName = options.settingsName.empty()
                                         ? os::utf8Of(sandbox.pluginSettings().filename())
                                         : options.settingsName;
    for (const RunSettingsFile& f : runSettingsFiles(scenario, scenario.file, settingsName))
        sandbox.writeFile(os::pathFromUtf8(f.name), f.text);
    if (options.proxy.empty()) return sandbox.plugin();
    // Recorded as the simulator would: the proxy beside the plugin, loaded in
    // its place, naming it in its atsrec.ini.
    std::filesystem::path load = sandbox.dir() / options.proxy.filename();
    if (load == sandbox.plugin())
        throw std::runtime_error(
            messages::trf("%s is the recording proxy itself", os::utf8Of(pluginFile)));
    std::filesystem::copy_file(options.proxy, load);
    sandbox.writeFile(
        kProxySettings,
        recordingProxySettings(os::utf8Of(sandbox.plugin().filename()), kRecordingsFolder));
    if (!options.recordTo.empty()) {
        process::setKeeper(
            [folder = sandbox.dir() / kRecordingsFolder, to = options.recordTo,
             replay = options.replayCommand] { keepAfterFault(folder, to, replay); });
    }
    return load;
}

// The drive: the host's calls before the scenario, the scenario's calls and
// frames, and its Dispose. A crash inside the plugin names the call, the
// scenario line and the folder, which nothing can remove after a crash.
void drive(const Plugin& plugin, const Scenario& scenario, const std::string& folder,
           Trace& trace) {
    TraceRecorder recorder(trace);
    // The host's own calls, where the scenario makes none of its own.
    auto hostCall = [&](CallId c, std::int32_t time, const char* note, const char* where) {
        const CallAction action{c, 0, 0, note};
        recorder.call(0, time, action);
        process::setCrashContext(messages::tr(where).c_str());
        invoke(plugin.api(), action);
    };
    const char* before = messages::N_("(by the host, before the scenario)");
    if (scenario.autoLoad)
        hostCall(CallId::Load, 0, before, messages::N_("in Load, called before the scenario"));
    if (scenario.autoStart) {
        for (const CallId c : {CallId::SetVehicleSpec, CallId::Initialize})
            hostCall(c, 0, before,
                     messages::N_("in SetVehicleSpec or Initialize, called before the scenario"));
    }
    char where[800];
    for (const Action& a : scenario.actions) {
        if (const auto* c = std::get_if<CallAction>(&a.what)) {
            recorder.call(a.line, a.time, *c);
            process::setCrashContext(messages::trf("in %s(%d) at %s:%d; its folder stays: %s",
                                                   callName(c->call), c->a, scenario.file, a.line,
                                                   folder)
                                         .c_str());
            invoke(plugin.api(), *c);
        } else {
            const FrameAction& f = std::get<FrameAction>(a.what);
            // Looked up once for the run of frames, where only the time changes.
            const std::string text =
                messages::trf("in Elapse at %s s, %s:%d; its folder stays: %s",
                              process::kFilledLater, scenario.file, a.line, folder);
            const std::size_t mark = text.find(process::kFilledLater);
            const std::string head = text.substr(0, mark);
            const std::string tail = mark == std::string::npos ? "" : text.substr(mark + 1);
            for (std::size_t k = 0; k < f.count; ++k) {
                const auto time = static_cast<std::int32_t>(f.time(k));
                const float speed = f.speed(k);
                std::snprintf(where, sizeof where, "%s%s%s", head.c_str(),
                              secondsText(time).c_str(), tail.c_str());
                process::setCrashContext(where);
                recorder.frame(a.line, time, speed,
                               plugin.elapse(time, speed, recorder.panel(), recorder.sound()));
            }
        }
    }
    if (scenario.autoDispose) {
        const std::int32_t end = scenario.actions.empty() ? 0 : scenario.actions.back().time;
        hostCall(CallId::Dispose, end, messages::N_("(by the host, after the scenario)"),
                 messages::N_("in Dispose, called after the scenario"));
    }
}

// The results: each expectation's verdict, once, for the failures, the
// picture and the counts.
void judge(const Scenario& scenario, RunOutcome& outcome) {
    const std::vector<std::string> got = verdicts(scenario, outcome.trace);
    outcome.failures = failuresOf(scenario, got);
    outcome.notChecked = uncheckedExpectations(scenario);
    outcome.expectationsChecked = scenario.expectations.size() - outcome.notChecked.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Expectation& e = scenario.expectations[i];
        outcome.trace.checks.push_back(
            {e.line, e.text, e.first, e.last, got[i].empty(), e.notChecked.empty()});
    }
}

}  // namespace

RunOutcome runScenario(const Scenario& scenario, const std::filesystem::path& pluginFile,
                       const RunOptions& options) {
    RunOutcome outcome;
    outcome.trace.title = scenario.title;
    outcome.trace.slots = scenario.slots;
    outcome.trace.scenarioFile = scenario.file;
    outcome.trace.pluginFile = os::utf8Of(pluginFile.filename());
    std::error_code ec;
    if (!std::filesystem::exists(pluginFile, ec)) {
        outcome.error = os::utf8Of(pluginFile) + ": " + messages::tr("no such file");
        return outcome;
    }
    // A FIFO or a device would block its copy for ever.
    if (std::string why = os::irregularFile(pluginFile, messages::NC_("file kind", "plugin"));
        !why.empty()) {
        outcome.error = std::move(why);
        return outcome;
    }
    try {
        Sandbox sandbox(pluginFile);
        if (options.keepFolder) {
            sandbox.keep();
            outcome.sandbox = os::utf8Of(sandbox.dir());
        }
        const std::filesystem::path load = prepareFolder(sandbox, scenario, pluginFile, options);
        const LogWatch logs(sandbox.dir());
        sandbox.enter();
        LoadResult loaded = loadPlugin(load);
        if (!loaded.plugin) {
            // Name the file the caller gave, not the copy.
            std::string why = loaded.error;
            const std::string copy = os::utf8Of(load);
            const std::string given =
                os::utf8Of(options.proxy.empty() ? pluginFile : options.proxy);
            if (why.rfind(copy, 0) == 0) why = given + why.substr(copy.size());
            outcome.error = why;
            return outcome;
        }
        outcome.loaded = true;
        drive(*loaded.plugin, scenario, os::utf8Of(sandbox.dir()), outcome.trace);
        process::setCrashContext(messages::tr("while unloading").c_str());
        loaded.plugin.reset();
        process::leavePlugin();
        // The recording first: its end is in the proxy's log once it is written.
        if (!options.recordTo.empty())
            outcome.recordError =
                keepRecording(sandbox.dir() / kRecordingsFolder, options.recordTo);
        // The writer logs the end just after writing it: wait for that line too.
        os::FolderWatch logWatch(sandbox.dir());
        const auto until = std::chrono::steady_clock::now() + kEndedLineWait;
        // The proxy reads the same environment, so its log speaks this language.
        std::string endedTranslated = messages::tr(rec::kEndedLogText);
        endedTranslated.resize(endedTranslated.find('%'));
        outcome.logs = logs.added();
        while (!options.recordTo.empty() && outcome.recordError.empty() &&
               !logsTell(outcome.logs, rec::kEndedLogLine) &&
               !logsTell(outcome.logs, endedTranslated) && waitForChange(logWatch, until))
            outcome.logs = logs.added();
    } catch (const std::exception& e) {
        outcome.error = e.what();
        return outcome;
    }
    judge(scenario, outcome);
    return outcome;
}

}  // namespace host
