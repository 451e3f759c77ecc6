// atshost dump RECORDING [--calls RANGE | --from T --to T] [--format table|csv|jsonl]
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/options.h"
#include "host/replay/open_recording.h"
#include "host/replay/recording_trace.h"
#include "host/report/clean_text.h"
#include "host/run/scenario_text.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace {

// "12", "12-40", "12-" or "-40": event numbers, inclusive.
bool parseRange(const std::string& s, std::size_t& first, std::size_t& last) {
    // A side left open keeps the value the caller put in first or last. With 100 events, preset to
    // 0 and 99, "12-" gives 12 to 99 and "-40" gives 0 to 40.
    const std::size_t dash = s.find('-');
    auto number = [](std::string_view t, std::size_t& out) {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        // The whole text must be used up, so "12x" is refused rather than read as 12.
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    };
    // A single number stands for a range of one event, so it is read into both ends.
    if (dash == std::string::npos) return number(s, first) && number(s, last);
    const std::string_view a = std::string_view(s).substr(0, dash);
    const std::string_view b = std::string_view(s).substr(dash + 1);
    if (!a.empty() && !number(a, first)) return false;
    if (!b.empty() && !number(b, last)) return false;
    // A reversed range such as "40-12" is refused.
    return first <= last;
}

// A time by the scenario's rules ("1.5s", "250ms", a bare number of
// milliseconds); the option names it when it is refused.
std::int64_t optionTime(std::string_view option, const std::string& text) {
    try {
        // A ScenarioError would not say which option was wrong, so it is turned into a UsageError
        // that starts with the option's name.
        return parseTime(text);
    } catch (const ScenarioError& e) {
        throw UsageError(messages::trf("%s: %s", option, e.message));
    }
}

// Used for the table format only. Names and notes that come from the recording pass through
// printable() before they are written.
void header(std::ostream& out, const std::string& file, const rec::Source& source) {
    const rec::Recording& r = source.recording();
    const rec::Header& h = r.header;
    char hash[24];
    // Sixteen hex digits with leading zeros, which with the closing null fit in the 24 bytes.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h.pluginHash));
    // The recording counts milliseconds and time_t is used here as seconds, so the fraction is
    // dropped.
    const std::time_t start = static_cast<std::time_t>(h.startUnixMs / 1000);
    char when[32] = "?";
    // gmtime gives null for a time it cannot represent, and the "?" then stays. Its result is a
    // shared static buffer, so it is formatted at once.
    if (std::tm* t = std::gmtime(&start)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", t);
    using messages::trf;
    out << trf("recording %s: format %s, %s bytes", file, std::to_string(r.version),
               std::to_string(r.size))
        << "\n"
        << trf("made by atsrec %s (%s) at %s UTC", printable(h.proxyVersion),
               printable(h.architecture), std::string(when))
        << "\n"
        << trf("plugin %s, %s bytes, FNV-1a %s", printable(h.pluginName),
               std::to_string(h.pluginSize), std::string(hash))
        << "\n"
        << trf("arrays of %s panel and %s sound slots", std::to_string(h.panelSlots),
               std::to_string(h.soundSlots))
        << "\n";
    for (const rec::CapturedFile& f : h.files) {
        // A file noted as absent is listed as such, to tell it from one that was captured with 0
        // bytes.
        const std::string size =
            f.present ? trf("%s bytes", std::to_string(f.bytes.size())) : messages::tr("absent");
        out << (f.place == rec::CapturedFile::Place::pluginSettings
                    ? trf("captured %s (the plugin's settings): %s", printable(f.name), size)
                    : trf("captured %s (in the host's folder): %s", printable(f.name), size))
            << "\n";
    }
    const std::string totals = trf("%s frames, %s calls", std::to_string(source.totals().frames),
                                   std::to_string(source.totals().calls));
    out << (r.end ? trf("%s; ended: %s", totals, printable(r.end->note))
                  : trf("%s; no end block (the host was stopped before Dispose)", totals))
        << "\n";
    for (const rec::Gap& g : r.gaps)
        out << trf("gap before frame %s: %s frames and %s calls dropped (the disk stalled)",
                   std::to_string(g.beforeFrame), std::to_string(g.frames), std::to_string(g.calls))
            << "\n";
}

// What the timeline below leaves out of events [first, last], said once.
std::string leftOut(const rec::Source& r, std::size_t first, std::size_t last) {
    std::size_t versions = 0, hostWrites = 0, unchanged = 0;
    bool spec = false, beacon = false, shownFrame = false;
    std::string results;
    // The handles of the last frame looked at. They mean nothing until shownFrame is true.
    Handles previous{};
    std::size_t i = 0;
    r.forEach([&](const rec::Step& step) {
        // Returning false ends the walk, so events after the range are not examined. For first 2
        // and last 4, events 0 and 1 are passed over, 2 to 4 are examined, and the walk stops at
        // 5.
        if (i > last) return false;
        if (i++ < first) return true;
        const rec::Event& e = step.event;
        const auto x = static_cast<CallId>(e.tag);
        if (e.tag == rec::kTagElapseIndex) {
            const rec::Frame& f = *step.frame;
            hostWrites += f.hostCount;
            // The first frame of the range has no earlier one to compare with, so it never counts
            // as unchanged, even with no slot changes.
            const bool sameHandles = shownFrame && previous.brake == f.handles.brake &&
                                     previous.power == f.handles.power &&
                                     previous.reverser == f.handles.reverser &&
                                     previous.constantSpeed == f.handles.constantSpeed;
            if (shownFrame && f.changeCount == 0 && sameHandles) ++unchanged;
            shownFrame = true;
            previous = f.handles;
        } else if (x == CallId::GetPluginVersion) {
            // Only the first result is kept, because the text below quotes it only when there was
            // a single call.
            if (versions++ == 0) results = std::to_string(e.args[0]);
        } else {
            spec = spec || x == CallId::SetVehicleSpec;
            beacon = beacon || x == CallId::SetBeaconData;
        }
        return true;
    });
    std::vector<std::string> parts;
    if (versions)
        parts.push_back(std::to_string(versions) + " GetPluginVersion call" +
                        (versions == 1 ? " (it returned " + results + ")" : "s"));
    if (spec) parts.push_back("SetVehicleSpec's five words");
    if (beacon) parts.push_back("SetBeaconData's second and third words");
    if (shownFrame)
        parts.push_back(
            "the eight words of each frame's vehicle state other than speed and time (the "
            "host's own, which the plugin never reads)");
    if (hostWrites) parts.push_back(std::to_string(hostWrites) + " host writes into its arrays");
    if (unchanged)
        parts.push_back(std::to_string(unchanged) + " frames where no handle and no slot changed");
    std::string text;
    // Joins the parts as a sentence: three of them become "a, b and c", two become "a and b".
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

}  // namespace

// Settles the options that can be judged alone, opens the recording, turns --calls or the times
// into one range of event numbers, and prints that range. Returns 2 if the recording cannot be
// opened and 1 if no frame lies within the times.
int handlers::dump(const ParsedArgs& parsed) {
    const std::vector<std::string>& positional = parsed.positional;
    const std::string format = parsed.value("--format", "table");
    const std::string range = parsed.value("--calls"), from = parsed.value("--from"),
                      to = parsed.value("--to");
    if (!range.empty() && (!from.empty() || !to.empty()))
        throw UsageError(messages::tr("--calls or --from/--to, not both"));
    // A side not given becomes the widest limit, so --from or --to works alone with the same
    // comparison.
    const std::int64_t t0 = from.empty() ? INT64_MIN : optionTime("--from", from);
    const std::int64_t t1 = to.empty() ? INT64_MAX : optionTime("--to", to);
    const std::unique_ptr<rec::RecordingFile> r =
        openRecording("dump", os::pathFromUtf8(positional[0]));
    if (!r) return 2;
    const std::size_t events = static_cast<std::size_t>(r->totals().events);
    // Without the test for zero, events - 1 would wrap round to the largest size_t.
    std::size_t first = 0, last = events == 0 ? 0 : events - 1;
    if (!range.empty() && !parseRange(range, first, last))
        throw std::runtime_error("--calls takes FIRST-LAST (event numbers), not \"" + range + "\"");
    if (!from.empty() || !to.empty()) {
        // The events from the first frame at or after t0 to the last frame at or before t1.
        first = events;
        // The range starts out reversed, first at the end and last at 0, so that it stays reversed
        // if no frame matches. The test after the walk relies on this.
        last = 0;
        std::size_t i = 0;
        r->forEach([&](const rec::Step& step) {
            if (step.frame) {
                const std::int64_t t = step.frame->state.time;
                // Both limits are included. With frames at events 3, 5 and 9 timed 1000, 2000 and
                // 3000 ms, --from 1500ms gives events 5 to 9, and the calls at 6 to 8 come along.
                if (t >= t0 && t <= t1) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            // Counts calls as well as frames, because the range is in event numbers, the same
            // numbering that --calls uses.
            ++i;
            return true;
        });
        if (first > last) {
            std::cerr << "atshost dump: no frame from " << from << " to " << to << "\n";
            return 1;
        }
    }
    Trace trace = recordingTrace(*r, first, last);
    trace.title = "recording " + os::utf8Of(os::pathFromUtf8(positional[0]).filename());
    trace.scenarioFile = positional[0];
    // Must be given the same range as the trace, or the note would describe events other than
    // those printed.
    const std::string omitted = leftOut(*r, first, last);
    if (format == "table") {
        header(std::cout, positional[0], *r);
        if (!omitted.empty()) std::cout << "not shown below: " << omitted << "\n";
        std::cout << "\n";
    } else if (!omitted.empty()) {
        // For csv and jsonl the note goes to stderr, so that stdout holds nothing but data for
        // another program to read.
        std::cerr << "atshost dump: not shown: " << omitted << "\n";
    }
    writeTrace(std::cout, trace, format);
    // An incomplete recording is still printed in full as far as it goes; only the exit status
    // tells a script about it.
    return isWhole(r->recording()) ? 0 : kNotWholeStatus;
}

}  // namespace host
