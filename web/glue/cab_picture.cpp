// The timeline picture of `atshost run --svg`, drawn by its own code from the
// page's record: the whole drive for the saved picture, or the last minute
// for the live view. The live view costs the same however long the drive
// has been: it finds the minute by search, and draws only the frames where
// something is seen to happen (a change, a call, a bend in the speed line),
// which on a picture draw exactly as all of them would.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "host/report/svg.h"
#include "web/glue/cab_host.h"

namespace {

// The frames from `from` ms on, with each slot's value at the first of them
// carried in, so the stretch starts with the lamps as they were.
host::Trace stretch(const host::Trace& all, std::int32_t from, bool thin) {
    const auto& frames = all.frames;
    const std::size_t n = frames.size();
    const std::size_t first = cab::firstFrameFrom(from);
    if (first == 0 && !thin) return all;
    const auto callsFrom =
        std::partition_point(all.calls.begin(), all.calls.end(),
                             [&](const host::TraceCall& c) { return c.beforeFrame < first; });

    // Which frames to draw, and where each lands. Each frame is read once,
    // in order, with the one before and the one after held beside it.
    std::vector<bool> event(n - first + 1, false);
    if (first < n) {
        host::TraceFrame before{};
        if (first > 0) before = frames[first - 1];
        host::FrameLog::Cursor c(frames, first);
        host::TraceFrame now = *c;
        for (std::size_t i = first; i < n; ++i) {
            c.next();
            const host::TraceFrame after = c.done() ? now : *c;
            bool e = !now.changes.empty() ||
                     (i > 0 && std::memcmp(&now.handles, &before.handles, sizeof(Handles)) != 0);
            if (!e && i > first && i + 1 < n) {
                const float in = now.speed - before.speed;
                const float out = after.speed - now.speed;
                e = std::memcmp(&in, &out, sizeof in) != 0;
            }
            event[i - first] = e;
            before = now;
            now = after;
        }
    }
    for (auto c = callsFrom; c != all.calls.end(); ++c) {
        if (c->beforeFrame < n) event[c->beforeFrame - first] = true;
    }
    std::vector<std::size_t> index(n - first + 1, 0);  // old frame - first -> new frame
    host::Trace out;
    out.title = all.title;
    out.scenarioFile = all.scenarioFile;
    out.pluginFile = all.pluginFile;
    out.slots = all.slots;
    host::FrameLog::Cursor at(frames, first);
    for (std::size_t i = first; i < n; ++i, at.next()) {
        const std::size_t k = i - first;
        const bool keep = !thin || i == first || i + 1 == n || event[k] ||
                          (k > 0 && event[k - 1]) || event[k + 1];
        index[k] = out.frames.size();
        if (keep) out.frames.push(*at);
    }
    index[n - first] = out.frames.size();

    // The power notch and the host's door report in force at the start, as
    // if made just before it, so their lanes start as they were.
    const host::TraceCall* notch = nullptr;
    const host::TraceCall* doors = nullptr;
    for (auto c = callsFrom; c != all.calls.begin() && (notch == nullptr || doors == nullptr);) {
        --c;
        if (notch == nullptr && c->call.call == CallId::SetPower) notch = &*c;
        if (doors == nullptr &&
            (c->call.call == CallId::DoorOpen || c->call.call == CallId::DoorClose))
            doors = &*c;
    }
    if (first > 0) {
        for (const host::TraceCall* c : {notch, doors}) {
            if (c != nullptr) out.calls.push_back({c->line, 0, c->time, c->call});
        }
    }
    for (auto c = callsFrom; c != all.calls.end(); ++c) {
        host::TraceCall moved = *c;
        moved.beforeFrame = index[std::min(c->beforeFrame, n) - first];
        out.calls.push_back(std::move(moved));
    }
    auto carry = [&](host::Array array, const auto& from, auto& to) {
        for (std::size_t s = 0; s < from.size(); ++s) {
            if (from[s].empty()) continue;
            const std::int32_t v = all.valueAt(array, static_cast<int>(s), first);
            const auto after =
                std::upper_bound(from[s].begin(), from[s].end(), first,
                                 [](std::size_t f, const auto& entry) { return f < entry.first; });
            if (v != 0) to[s].emplace_back(0, v);
            for (auto e = after; e != from[s].end(); ++e)
                to[s].emplace_back(index[e->first - first], e->second);
        }
    };
    carry(host::Array::panel, all.panelHistory, out.panelHistory);
    carry(host::Array::sound, all.soundHistory, out.soundHistory);
    return out;
}

}  // namespace

extern "C" {

// The SVG of the frames from `from` ms on (all of them for a very early time),
// titled `title`, as atshost draws SCENARIO on PLUGIN, or a note when there is
// no frame yet. `live`: the last stretch, thinned to what is seen, with the
// times counting back from the latest frame, which is at 0: the live view.
EMSCRIPTEN_KEEPALIVE const char* cab_svg(std::int32_t from, const char* title, const char* scenario,
                                         const char* plugin, bool live) {
    host::Trace t = stretch(cab::trace(), from, live);
    const std::size_t drawn = t.frames.size();
    const std::size_t frames = cab::trace().frames.size() - cab::firstFrameFrom(from);
    if (live && !t.frames.empty()) {
        const std::int32_t now = t.frames.back().time;
        t.frames.subtractTime(now);
        for (host::TraceCall& c : t.calls) c.time -= now;
    }
    t.title = title;
    t.scenarioFile = scenario;
    t.pluginFile = plugin;
    std::ostringstream out;
    host::writeSvg(out, t);
    std::string svg = std::move(out).str();
    // The subtitle counts the frames of the stretch, drawn or not.
    const std::string said = " " + std::to_string(drawn) + " frames, ";
    if (const std::size_t at = svg.find(said); live && drawn != frames && at != std::string::npos)
        svg.replace(at, said.size(), " " + std::to_string(frames) + " frames, ");
    return cab::handOut(std::move(svg));
}

}  // extern "C"
