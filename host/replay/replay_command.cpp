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

namespace host {
namespace {

std::string handlesText(const Handles& h) {
    return "brake " + std::to_string(h.brake) + ", power " + std::to_string(h.power) +
           ", reverser " + std::to_string(h.reverser) + ", constant speed " +
           std::to_string(h.constantSpeed);
}

void report(std::ostream& out, const rec::Recording& r, const Divergence& d) {
    out << "frame " << d.frame << " at " << secondsText(d.time) << " s diverges:\n";
    if (d.handles)
        out << "  handles: recorded " << handlesText(d.recordedHandles) << "; replayed "
            << handlesText(d.replayedHandles) << "\n";
    for (const SlotDivergence& s : d.slots)
        out << "  " << slotLabel(s.array, s.slot, recordingSlots(r)) << ": recorded "
            << valueText(s.array, s.recorded) << ", replayed " << valueText(s.array, s.replayed)
            << "\n";
    if (d.before.empty()) return;
    out << "  the last calls before it:\n";
    for (const RecordedCall& c : d.before) {
        const rec::Event& e = c.event;
        out << "    after frame " << (e.frame > 0 ? std::to_string(e.frame - 1) : "(none)") << " ("
            << secondsText(c.time) << " s): " << recordedCallText(e) << "\n";
    }
}

// Says so when the plugin is not the file the recording was made with.
std::string otherPlugin(const rec::Recording& r, const std::filesystem::path& plugin) {
    const rec::Header& h = r.header;
    // Read whole, not a character at a time: a plugin of megabytes costs
    // otherwise as much as a replay of a hundred thousand frames.
    std::ifstream in(plugin, std::ios::binary | std::ios::ate);
    const std::streamoff length = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::string bytes(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(in ? bytes.size() : static_cast<std::size_t>(in.gcount()));
    const std::uint64_t hash = rec::fnv1a(bytes.data(), bytes.size());
    if (bytes.size() == h.pluginSize && hash == h.pluginHash) return {};
    auto describe = [](const std::string& name, std::uint64_t size, std::uint64_t fnv) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv));
        return name + ", " + std::to_string(size) + " bytes, FNV-1a " + hex;
    };
    return "the plugin replayed against (" +
           describe(os::utf8Of(plugin.filename()), bytes.size(), hash) +
           ") is not the one recorded (" +
           describe(printable(h.pluginName), h.pluginSize, h.pluginHash) +
           "): a divergence may come from the difference";
}

}  // namespace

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
        std::cerr << "atshost replay: the recording names " << printable(r->header.pluginName)
                  << ", which is not beside it nor in the folder above (" << pluginFile.string()
                  << "): give the plugin with --plugin PATH\n";
        return 2;
    }
    const std::filesystem::path svgPath =
        svgFile.empty() ? std::filesystem::path()
                        : std::filesystem::absolute(os::pathFromUtf8(svgFile));
    options.trace = !format.empty() || !svgPath.empty();
    process::reportCrashes();
    process::watchCalls(timeout);
    ReplayPosition position;
    options.position = &position;
    process::describeCalls([&position](std::uint64_t) { return eventText(position); });
    process::setCrashContext("while loading");
    ReplayOutcome o = replayRecording(*file, pluginFile, options);
    process::leavePlugin();
    if (!o.loaded || !o.error.empty()) {
        std::cerr << "atshost replay: " << o.error << "\n";
        return 2;
    }
    o.trace.title = "replay of " + os::utf8Of(os::pathFromUtf8(positional[0]).filename());
    o.trace.scenarioFile = positional[0];
    if (!format.empty()) writeTrace(std::cout, o.trace, format);
    if (!svgPath.empty()) {
        std::ofstream svg(svgPath, std::ios::binary);
        writeSvg(svg, o.trace);
        svg.close();
        if (!svg) {
            std::cerr << "atshost replay: cannot write " << svgPath.string() << "\n";
            return 2;
        }
        std::cerr << "timeline picture written to " << svgPath.string() << "\n";
    }
    if (!o.folder.empty()) std::cerr << "plugin folder kept: " << o.folder << "\n";
    if (const std::string other = otherPlugin(*r, pluginFile); !other.empty())
        std::cerr << other << "\n";
    for (std::size_t i = 0; i < o.divergences.size(); ++i) report(std::cout, *r, o.divergences[i]);
    if (o.stoppedAtGap)
        std::cerr << "the recording has a gap (frames dropped while the disk stalled) after frame "
                  << o.framesCompared << ": compared up to there\n";
    std::cerr << o.framesCompared << (o.framesCompared == 1 ? " frame and " : " frames and ")
              << o.callsMade << (o.callsMade == 1 ? " call" : " calls") << " replayed against "
              << pluginFile.filename().string() << ", " << o.divergences.size()
              << (o.divergences.size() == 1 ? " diverging frame" : " diverging frames");
    if (o.seconds > 0 && o.framesCompared > 0 && !options.trace)
        std::cerr << " (" << static_cast<long long>(o.framesCompared / o.seconds) << " frames/s)";
    std::cerr << "\n";
    std::string why;
    const int status = replayStatus(*r, o, &why);
    if (status == kNotWholeStatus)
        std::cerr << "not a complete replay (" << why << "): exit status " << kNotWholeStatus
                  << "\n";
    return status;
}

}  // namespace host
