// The timeline picture of `atshost run --svg`, drawn by its own code from the
// page's record: the whole drive, or its latest stretch for the live view.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <sstream>

#include "host/report/svg.h"
#include "web/glue/cab_host.h"

namespace {

// The frames from `from` ms on, with each slot's value at the first of them
// carried in, so the stretch starts with the lamps as they were.
host::Trace stretch(const host::Trace& all, std::int32_t from) {
    const auto begin = std::find_if(all.frames.begin(), all.frames.end(),
                                    [&](const host::TraceFrame& f) { return f.time >= from; });
    const std::size_t first = static_cast<std::size_t>(begin - all.frames.begin());
    if (first == 0) return all;
    host::Trace out;
    out.title = all.title;
    out.scenarioFile = all.scenarioFile;
    out.pluginFile = all.pluginFile;
    out.frames.assign(begin, all.frames.end());
    // The power notch and the host's door report in force at the start, as
    // if made just before it, so their lanes start as they were.
    const host::TraceCall* notch = nullptr;
    const host::TraceCall* doors = nullptr;
    for (const host::TraceCall& c : all.calls) {
        if (c.beforeFrame > first) break;
        if (c.call.call == host::Call::setPower) notch = &c;
        if (c.call.call == host::Call::doorOpen || c.call.call == host::Call::doorClose) doors = &c;
    }
    for (const host::TraceCall* c : {notch, doors}) {
        if (c != nullptr && c->beforeFrame < first)
            out.calls.push_back({c->line, 0, c->time, c->call});
    }
    for (const host::TraceCall& c : all.calls) {
        if (c.beforeFrame < first) continue;
        host::TraceCall moved = c;
        moved.beforeFrame -= first;
        out.calls.push_back(std::move(moved));
    }
    auto carry = [&](host::Array array, const auto& from, auto& to) {
        for (std::size_t s = 0; s < from.size(); ++s) {
            const std::int32_t v = all.valueAt(array, static_cast<int>(s), first);
            if (v != 0) to[s].emplace_back(0, v);
            for (const auto& [frame, value] : from[s])
                if (frame > first) to[s].emplace_back(frame - first, value);
        }
    };
    carry(host::Array::panel, all.panelHistory, out.panelHistory);
    carry(host::Array::sound, all.soundHistory, out.soundHistory);
    return out;
}

}  // namespace

extern "C" {

// The SVG of the frames from `from` ms on (all of them for a very early time),
// titled `title`, or a note when there is no frame yet. With `ago`, the times
// count back from the latest frame, which is at 0: the live view's "now".
EMSCRIPTEN_KEEPALIVE const char* cab_svg(std::int32_t from, const char* title,
                                         const char* scenarioFile, bool ago) {
    host::Trace t = stretch(cab::trace(), from);
    if (ago && !t.frames.empty()) {
        const std::int32_t now = t.frames.back().time;
        for (host::TraceFrame& f : t.frames) f.time -= now;
        for (host::TraceCall& c : t.calls) c.time -= now;
    }
    t.title = title;
    t.scenarioFile = scenarioFile;
    t.pluginFile = "doorctl.so";
    std::ostringstream out;
    host::writeSvg(out, t);
    return cab::handOut(std::move(out).str());
}

}  // extern "C"
