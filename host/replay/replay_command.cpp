// atshost replay RECORDING [--plugin PATH] [--all] [--format ...] [--svg FILE] [--keep]
#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/commands.h"
#include "host/load/process.h"
#include "host/options.h"
#include "host/replay/open_recording.h"
#include "host/replay/recording_trace.h"
#include "host/replay/replay.h"
#include "host/report/clean_text.h"
#include "host/report/svg.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace {

using messages::tr;
using messages::trf;
using messages::trnf;

std::string handlesText(const Handles& h) {
    return trf("brake %d, power %d, reverser %d, constant speed %d", h.brake, h.power, h.reverser,
               h.constantSpeed);
}

void report(std::ostream& out, const rec::Recording& r, const Divergence& d) {
    out << trf("frame %d at %s s diverges:", static_cast<std::int64_t>(d.frame),
               secondsText(d.time))
        << "\n";
    if (d.handles)
        out << "  "
            << trf("handles: recorded %s; replayed %s", handlesText(d.recordedHandles),
                   handlesText(d.replayedHandles))
            << "\n";
    // Slots are labelled by the recording's own mapping, also when another plugin is replayed.
    for (const SlotDivergence& s : d.slots)
        out << "  " << slotLabel(s.array, s.slot, recordingSlots(r)) << ": "
            << trf("recorded %s, replayed %s", valueText(s.array, s.recorded),
                   valueText(s.array, s.replayed))
            << "\n";
    // Empty for each divergence after the first, and for a first one that no call came before.
    if (d.before.empty()) return;
    out << "  " << tr("the last calls before it:") << "\n";
    for (const RecordedCall& c : d.before) {
        const rec::Event& e = c.event;
        // An event's frame number counts the frames before it, so a call with 400 came after frame
        // 399, and one with 0 came before any frame.
        out << "    "
            << trf("after frame %s (%s s): %s",
                   e.frame > 0 ? std::to_string(e.frame - 1) : tr("(none)"), secondsText(c.time),
                   recordedCallText(e))
            << "\n";
    }
}

// Says so when the plugin is not the file the recording was made with.
std::string otherPlugin(const rec::Recording& r, const std::filesystem::path& plugin) {
    const rec::Header& h = r.header;
    // Read whole, not a character at a time: a plugin of megabytes costs
    // otherwise as much as a replay of a hundred thousand frames.
    std::ifstream in(plugin, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so the position is its length. A file that cannot be opened,
    // or a position of -1, gives 0 and so an empty buffer.
    const std::streamoff length = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::string bytes(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // After a short read just the bytes that arrived are hashed and counted.
    bytes.resize(in ? bytes.size() : static_cast<std::size_t>(in.gcount()));
    const std::uint64_t hash = rec::fnv1a(bytes.data(), bytes.size());
    if (bytes.size() == h.pluginSize && hash == h.pluginHash) return {};
    auto describe = [](const std::string& name, std::uint64_t size, std::uint64_t fnv) {
        char hex[24];
        // Padded to 16 digits, so a hash with leading zeros keeps its width; with the closing zero
        // byte that takes 17 of the 24 characters.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv));
        return trf("%s, %s bytes, FNV-1a %s", name, std::to_string(size), std::string(hex));
    };
    return trf(
        "the plugin replayed against (%s) is not the one recorded (%s): a divergence may "
        "come from the difference",
        describe(os::utf8Of(plugin.filename()), bytes.size(), hash),
        describe(printable(h.pluginName), h.pluginSize, h.pluginHash));
}

}  // namespace

// Opens the recording, finds the plugin, replays it under the crash and hang reports, then prints.
// Trace and divergences go to standard output, notes and errors to standard error. The status is 2
// when the recording, the plugin or the picture file fails, else what replayStatus says. The first
// positional argument must be there: it is read without a check.
int handlers::replay(const ParsedArgs& parsed) {
    const std::vector<std::string>& positional = parsed.positional;
    const std::string format = parsed.value("--format");
    const std::string svgFile = parsed.value("--svg");
    const std::string plugin = parsed.value("--plugin");
    ReplayOptions options;
    options.all = parsed.has("--all");
    options.keepFolder = parsed.has("--keep");
    const int timeout = static_cast<int>(parsed.number("--timeout", kDefaultTimeoutSeconds));
    const std::unique_ptr<rec::RecordingFile> file =
        openRecording("replay", os::pathFromUtf8(positional[0]));
    if (!file) return 2;
    const rec::Recording* r = &file->recording();
    const std::filesystem::path pluginFile =
        plugin.empty() ? pluginBeside(os::pathFromUtf8(positional[0]), *r)
                       : std::filesystem::absolute(os::pathFromUtf8(plugin));
    if (!std::filesystem::exists(pluginFile)) {
        std::cerr << "atshost replay: "
                  << trf("the recording names %s, which is not beside it nor in the folder above "
                         "(%s): give the plugin with --plugin PATH",
                         printable(r->header.pluginName), pluginFile.string())
                  << "\n";
        return 2;
    }
    // Made absolute before the replay, so that a change of working directory in the meantime
    // cannot move the picture elsewhere.
    const std::filesystem::path svgPath =
        svgFile.empty() ? std::filesystem::path()
                        : std::filesystem::absolute(os::pathFromUtf8(svgFile));
    // A trace costs a copy and a scan of both arrays in each frame, so it is kept just when
    // something will be printed or drawn from it.
    options.trace = !format.empty() || !svgPath.empty();
    process::reportCrashes();
    process::watchCalls(timeout);
    // Shared by the replay, which updates it before each event, and the callback, which reads it
    // to word a message. It has to outlive the replay. The callback ignores its argument because
    // the position holds the same index.
    ReplayPosition position;
    options.position = &position;
    process::describeCalls([&position](std::uint64_t) { return eventText(position); });
    process::setCrashContext(messages::tr("while loading").c_str());
    ReplayOutcome o = replayRecording(*file, pluginFile, options);
    process::leavePlugin();
    // Both are checked because an error can also come after the plugin was loaded. Nothing has
    // been printed from the outcome yet, so divergences found before such an error are not shown.
    if (!o.loaded || !o.error.empty()) {
        std::cerr << "atshost replay: " << o.error << "\n";
        return 2;
    }
    o.trace.title = trf("replay of %s", os::utf8Of(os::pathFromUtf8(positional[0]).filename()));
    o.trace.scenarioFile = positional[0];
    if (!format.empty()) writeTrace(std::cout, o.trace, format);
    if (!svgPath.empty()) {
        std::ofstream svg(svgPath, std::ios::binary);
        writeSvg(svg, o.trace);
        // Closed before the check, since the last buffered bytes are written at that point and a
        // full disk may show up only then. A file that could not be opened is caught here too.
        svg.close();
        if (!svg) {
            std::cerr << "atshost replay: " << trf("cannot write %s", svgPath.string()) << "\n";
            return 2;
        }
        std::cerr << trf("timeline picture written to %s", svgPath.string()) << "\n";
    }
    if (!o.folder.empty()) std::cerr << trf("plugin folder kept: %s", o.folder) << "\n";
    // Said ahead of the divergences, as it may explain them; it does not change the exit status.
    if (const std::string other = otherPlugin(*r, pluginFile); !other.empty())
        std::cerr << other << "\n";
    for (std::size_t i = 0; i < o.divergences.size(); ++i) report(std::cout, *r, o.divergences[i]);
    if (o.stoppedAtGap)
        std::cerr << trf("the recording has a gap (frames dropped while the disk stalled) after "
                         "frame %d: compared up to there",
                         static_cast<std::int64_t>(o.framesCompared))
                  << "\n";
    const auto frames = static_cast<std::int64_t>(o.framesCompared);
    const auto calls = static_cast<std::int64_t>(o.callsMade);
    const auto diverging = static_cast<std::int64_t>(o.divergences.size());
    std::cerr << trf("%s and %s replayed against %s, %s",
                     trnf("%d frame", "%d frames", frames, frames),
                     trnf("%d call", "%d calls", calls, calls), pluginFile.filename().string(),
                     trnf("%d diverging frame", "%d diverging frames", diverging, diverging));
    // 12000 frames in 0.5 s give 24000 frames/s. With a trace no rate is shown, because the timed
    // loop then includes the work of building it.
    if (o.seconds > 0 && o.framesCompared > 0 && !options.trace)
        std::cerr << trf(" (%d frames/s)", static_cast<long long>(o.framesCompared / o.seconds));
    std::cerr << "\n";
    std::string why;
    const int status = replayStatus(*r, o, &why);
    // Status 1 needs no such line: the diverging frames are already printed, and `why` is empty.
    if (status == kNotWholeStatus)
        std::cerr << trf("not a complete replay (%s): exit status %d", why, kNotWholeStatus)
                  << "\n";
    return status;
}

}  // namespace host
