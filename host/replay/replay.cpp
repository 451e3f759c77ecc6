/*
 * Runs a plugin again from a recording and notes each frame where it answers differently.
 * replayRecording fills a sandbox with the captured files, loads the plugin there and walks the
 * events in order: calls are simply made, while each Elapse gets the recorded state and has its
 * handles and slots compared. Two sets of arrays carry over from frame to frame, one the plugin
 * writes to and one holding what the recording expects. replayStatus then turns the outcome into
 * an exit status, and eventText words the current position for the timeout message.
 */
#include "host/replay/replay.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "abi/calls.h"
#include "host/load/plugin.h"
#include "host/load/process.h"
#include "host/load/sandbox.h"
#include "host/replay/open_recording.h"
#include "host/replay/recording_trace.h"
#include "po/messages.h"

namespace host {
namespace {

constexpr std::size_t kCallsBeforeDivergence = 5;

bool sameHandles(const Handles& a, const Handles& b) {
    return a.brake == b.brake && a.power == b.power && a.reverser == b.reverser &&
           a.constantSpeed == b.constantSpeed;
}

}  // namespace

// The path returned is absolute. When neither folder holds the plugin it is the one beside the
// recording, so a caller has to check that the file exists, as the replay command does.
std::filesystem::path pluginBeside(const std::filesystem::path& recordingFile,
                                   const rec::Recording& r) {
    const std::filesystem::path name(
        std::u8string(r.header.pluginName.begin(), r.header.pluginName.end()));
    // Beside the recording, or beside the proxy's folder of recordings, where
    // the proxy left it.
    const std::filesystem::path dir = std::filesystem::absolute(recordingFile).parent_path();
    // With an error code a folder that cannot be looked into counts as not holding the plugin,
    // instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(dir / name, ec) &&
        std::filesystem::exists(dir.parent_path() / name, ec))
        return dir.parent_path() / name;
    return dir / name;
}

ReplayOutcome replayRecording(const rec::Recording& r, const std::filesystem::path& pluginFile,
                              const ReplayOptions& options) {
    // The temporary source lives until the other overload has returned, which is as long as it is
    // needed.
    return replayRecording(rec::HeldRecording(r), pluginFile, options);
}

ReplayOutcome replayRecording(const rec::Source& source, const std::filesystem::path& pluginFile,
                              const ReplayOptions& options) {
    const rec::Recording& r = source.recording();
    const rec::Totals& totals = source.totals();
    ReplayOutcome out;
    out.trace.pluginFile = pluginFile.filename().string();
    // The recording's settings file is written beside the plugin, so the
    // replayed plugin writes where the recorded one did.
    out.trace.slots = recordingSlots(r);
    try {
        Sandbox sandbox(pluginFile);
        if (options.keepFolder) {
            sandbox.keep();
            out.folder = sandbox.dir().string();
        }
        // Written before the plugin is loaded, so that it finds them if it reads them while
        // loading. The settings file goes under the name the sandbox gives it, not the recorded
        // one; a file recorded as absent is not written.
        for (const rec::CapturedFile& f : r.header.files) {
            if (!f.present) continue;
            const std::u8string name(f.name.begin(), f.name.end());
            if (f.place == rec::CapturedFile::Place::pluginSettings)
                sandbox.writeFile(sandbox.pluginSettings().filename(), f.bytes);
            else
                sandbox.writeFile(std::filesystem::path(name), f.bytes);
        }
        sandbox.enter();
        LoadResult loaded = loadPlugin(sandbox.plugin());
        if (!loaded.plugin) {
            out.error = loaded.error;
            return out;
        }
        out.loaded = true;
        const PluginApi& api = loaded.plugin->api();
        const int panelSlots = r.header.panelSlots, soundSlots = r.header.soundSlots;
        // At least as large as the interface needs, whatever the host had;
        // only the recorded range is compared.
        const std::size_t panelSize = std::max<std::size_t>(panelSlots, kPanelSize);
        const std::size_t soundSize = std::max<std::size_t>(soundSlots, kSoundSize);
        // Each pair of arrays in one block, panel first: where the recorded
        // panel range is the whole panel array, one comparison a frame covers both.
        std::vector<std::int32_t> arrays(panelSize + soundSize, 0), wanted(arrays.size(), 0);
        std::int32_t* const panel = arrays.data();
        std::int32_t* const sound = panel + panelSize;
        std::int32_t* const panelWant = wanted.data();
        std::int32_t* const soundWant = panelWant + panelSize;
        // With fewer recorded panel slots than panelSize, the slots between the recorded range and
        // the sound array were not recorded and must stay out of the comparison, so it is then
        // done in two parts.
        const bool oneRange = static_cast<std::size_t>(panelSlots) == panelSize;
        std::vector<std::int32_t> panelBefore, soundBefore;
        TraceBuilder builder(out.trace);
        std::int32_t time = 0;
        // Load and Dispose as the recording holds them; the host's own, as
        // run makes them, where it holds none.
        auto hostCall = [&](CallId c, const char* where) {
            const rec::Event e{
                static_cast<std::uint8_t>(c), static_cast<std::uint32_t>(totals.frames), {}, 0};
            if (options.trace) builder.call(e, time);
            process::setCrashContext(messages::tr(where).c_str());
            calls::invoke(api, c, e.args);
        };
        if (!totals.load)
            hostCall(CallId::Load, messages::N_("in Load, called before the recording's calls"));
        process::setCrashContext(messages::tr("while replaying the recording").c_str());
        // A call the plugin crashed in is the recording's last: not made again.
        std::uint64_t events = totals.events;
        // The loop stops when i reaches this count: with 1200 events and a crash in the last call
        // it is 1199, and event 1199 is not made. A crash in Elapse takes nothing off the count.
        if (r.end && r.end->reason == rec::EndReason::crashed && events > 0 &&
            r.end->crash.call != rec::kTagElapseIndex && totals.lastTag == r.end->crash.call) {
            --events;
            out.skippedCrashedCall = true;
        }
        // The last calls, for the first divergence's report.
        std::array<RecordedCall, kCallsBeforeDivergence> recent{};
        // Counts every call made and does not wrap; the place in the ring is this number modulo
        // the ring's size.
        std::size_t recentCount = 0;
        ReplayPosition scratch;
        ReplayPosition& at = options.position ? *options.position : scratch;
        std::uint64_t i = 0;
        const auto started = std::chrono::steady_clock::now();
        source.forEach([&](const rec::Step& step) {
            if (i == events) return false;
            const rec::Event& e = step.event;
            if (e.tag == rec::kTagGap) {
                out.stoppedAtGap = true;
                return false;
            }
            // Published by enterCall() to the watch that reads it after a hang.
            at.event = e;
            // The position has to be complete before enterCall, or a message about a hang would
            // name the event before. The time is left alone for a call, so it stays that of the
            // last frame.
            at.index = i;
            if (step.frame) at.time = step.frame->state.time;
            process::enterCall(i);
            if (e.tag != rec::kTagElapseIndex) {
                if (options.trace) builder.call(e, time);
                calls::invoke(api, static_cast<CallId>(e.tag), e.args);
                ++out.callsMade;
                recent[recentCount++ % recent.size()] = {e, time};
                ++i;
                return true;
            }
            const rec::Frame& f = *step.frame;
            time = f.state.time;
            // Brings the expected arrays up to date, and with alsoArrays the plugin's own as well.
            // Both keep their values between frames because a frame lists changes, not whole
            // arrays. Key 7 sets sound slot 3.
            auto apply = [&](std::uint32_t first, std::uint32_t count, bool alsoArrays) {
                for (std::uint32_t k = 0; k < count; ++k) {
                    const rec::SlotChange& c = step.changes[first + k];
                    const std::size_t s = c.key >> 1;
                    ((c.key & 1) ? soundWant : panelWant)[s] = c.value;
                    if (alsoArrays) ((c.key & 1) ? sound : panel)[s] = c.value;
                }
            };
            apply(f.hostFirst, f.hostCount, true);
            if (options.trace) {
                // Taken after the host's changes and before Elapse, so that the trace shows what
                // the plugin changed and not what the host did.
                panelBefore.assign(panel, panel + panelSize);
                soundBefore.assign(sound, sound + soundSize);
            }
            // What the recorded plugin wrote goes into the expected arrays alone: the replayed one
            // has to produce it by itself.
            apply(f.changeFirst, f.changeCount, false);
            const Handles h = api.Elapse(f.state, panel, sound);
            const bool handlesOk = sameHandles(h, f.handles);
            const bool slotsOk =
                oneRange
                    ? std::memcmp(panel, panelWant,
                                  (panelSize + soundSlots) * sizeof(std::int32_t)) == 0
                    : std::memcmp(panel, panelWant, panelSlots * sizeof(std::int32_t)) == 0 &&
                          std::memcmp(sound, soundWant, soundSlots * sizeof(std::int32_t)) == 0;
            if (options.trace) {
                std::vector<SlotChange> changes;
                // The trace covers the whole arrays, so it can show a change in a slot above the
                // recorded range, which the comparison leaves out.
                for (std::size_t s = 0; s < panelSize; ++s)
                    if (panel[s] != panelBefore[s])
                        changes.push_back(
                            {Array::panel, static_cast<int>(s), panelBefore[s], panel[s]});
                for (std::size_t s = 0; s < soundSize; ++s)
                    if (sound[s] != soundBefore[s])
                        changes.push_back(
                            {Array::sound, static_cast<int>(s), soundBefore[s], sound[s]});
                builder.frame(time, f.state.speed, h, std::move(changes));
            }
            ++out.framesCompared;
            ++i;
            if (handlesOk && slotsOk) return true;
            // i has already moved on, so the index of this Elapse is i - 1.
            Divergence d{
                e.frame, static_cast<std::size_t>(i - 1), time, !handlesOk, f.handles, h, {}, {}};
            for (int s = 0; s < panelSlots; ++s)
                if (panel[s] != panelWant[s])
                    d.slots.push_back({Array::panel, s, panelWant[s], panel[s]});
            for (int s = 0; s < soundSlots; ++s)
                if (sound[s] != soundWant[s])
                    d.slots.push_back({Array::sound, s, soundWant[s], sound[s]});
            if (out.divergences.empty()) {
                // Oldest first: after 7 calls with room for 5, k runs from 2 to 6 and reads places
                // 2, 3, 4, 0 and 1. Later divergences get no calls.
                const std::size_t n = std::min(recentCount, recent.size());
                for (std::size_t k = recentCount - n; k < recentCount; ++k)
                    d.before.push_back(recent[k % recent.size()]);
            }
            out.divergences.push_back(std::move(d));
            if (!options.all) return false;
            // The host's arrays held what was recorded: the next frame starts from there.
            std::memcpy(panel, panelWant, panelSlots * sizeof(std::int32_t));
            std::memcpy(sound, soundWant, soundSlots * sizeof(std::int32_t));
            return true;
        });
        out.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!totals.dispose)
            hostCall(CallId::Dispose,
                     messages::N_("in Dispose, called after the recording's calls"));
        // Set just before the scope ends, where the plugin is released first and the sandbox after
        // it, in reverse order of their making.
        process::setCrashContext(messages::tr("while unloading").c_str());
    } catch (const std::exception& ex) {
        // An exception after loading leaves `loaded` true, so a caller has to look at `error` as
        // well.
        out.error = ex.what();
    }
    return out;
}

std::string eventText(const ReplayPosition& p) {
    const rec::Event& e = p.event;
    if (e.tag == rec::kTagElapseIndex)
        return messages::trf("in Elapse of recorded frame %d at %s s (event %d of the recording)",
                             e.frame, secondsText(p.time), p.index);
    // For a call, e.frame is the number of frames before it: 0 means none yet, and 400 means that
    // frame 399 was the last.
    if (e.frame == 0)
        return messages::trf("in %s, before any frame (event %d of the recording)",
                             recordedCallText(e), p.index);
    return messages::trf("in %s, after frame %d at %s s (event %d of the recording)",
                         recordedCallText(e), e.frame - 1, secondsText(p.time), p.index);
}

// A divergence outranks all else and leaves `why` untouched. Otherwise the first reason that holds
// is the one given, so the order matters: a recording that is both damaged and without an end
// block is reported as damaged. No reason at all means status 0 and an empty `why`.
int replayStatus(const rec::Recording& r, const ReplayOutcome& o, std::string* why) {
    if (!o.divergences.empty()) return 1;
    std::string text;
    if (o.framesCompared == 0)
        text = messages::tr("no frame was replayed: nothing was compared");
    else if (o.stoppedAtGap)
        text = messages::tr("the frames after the gap were not compared");
    else if (r.tail)
        text = messages::tr("the frames after the damage could not be read");
    else if (!r.end)
        text = messages::tr("the end of the drive is not in the recording");
    else if (r.end->reason == rec::EndReason::crashed)
        text = o.skippedCrashedCall
                   ? messages::trf(
                         "the recording ends where %s: replayed up to it, without the "
                         "call it crashed in",
                         crashText(r))
                   : messages::trf("the recording ends where %s: replayed up to it", crashText(r));
    else if (r.end->reason == rec::EndReason::sizeLimit)
        text = messages::tr(
            "the recording stopped at its size limit: the rest of the drive is not in it");
    else if (!r.warnings.empty())
        text = messages::tr("a field that this version writes as zero is not zero");
    if (why) *why = text;
    return text.empty() ? 0 : kNotWholeStatus;
}

}  // namespace host
