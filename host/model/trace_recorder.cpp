/*
 * Records a run as it happens and can split off its oldest part. Each frame compares the slot
 * arrays with their values at the frame before, and the differences go both to the slot histories
 * and to the frame log. dropFront() hands back the first frames with their calls and renumbers
 * what stays, so that the log, the calls and the histories keep agreeing on frame indices.
 */
#include "host/model/trace_recorder.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace host {
namespace {

template <std::size_t N>
void diff(Array array, const std::array<std::int32_t, N>& now, std::array<std::int32_t, N>& before,
          std::array<std::vector<std::pair<std::size_t, std::int32_t>>, N>& history,
          std::size_t frame, std::vector<SlotChange>& changes) {
    for (std::size_t i = 0; i < N; ++i) {
        // Only the values at the frame count: a slot set and set back between two frames leaves no
        // change.
        if (now[i] == before[i]) continue;
        changes.push_back({array, static_cast<int>(i), before[i], now[i]});
        history[i].emplace_back(frame, now[i]);
        before[i] = now[i];
    }
}

// Each slot's changes up to frame `drop` become its value there.
template <class History>
void carry(const Trace& t, Array array, History& history, std::size_t drop) {
    for (std::size_t s = 0; s < history.size(); ++s) {
        auto& h = history[s];
        const auto after = std::partition_point(h.begin(), h.end(),
                                                [&](const auto& e) { return e.first <= drop; });
        if (after == h.begin()) {
            for (auto& e : h) e.first -= drop;
            continue;
        }
        // Read before the erase, while the history still has its old frame numbers. With drop 100,
        // (20, 1), (90, 0), (130, 1) becomes (0, 0), (30, 1).
        const std::int32_t v = t.valueAt(array, static_cast<int>(s), drop);
        const auto first = h.erase(h.begin(), after - 1);
        first->first = drop;
        first->second = v;
        for (auto& e : h) e.first -= drop;
    }
}

}  // namespace

void TraceRecorder::call(int line, std::int32_t time, CallAction c) {
    // The log's size is the index the next frame will get, so a call must be recorded before the
    // frame it precedes.
    trace_.calls.push_back({line, trace_.frames.size(), time, std::move(c)});
}

void TraceRecorder::frame(int line, std::int32_t time, float speed, const Handles& handles) {
    const std::size_t index = trace_.frames.size();
    changes_.clear();
    diff(Array::panel, panel_, panelBefore_, trace_.panelHistory, index, changes_);
    diff(Array::sound, sound_, soundBefore_, trace_.soundHistory, index, changes_);
    trace_.frames.push(line, time, speed, handles, changes_);
}

Trace TraceRecorder::dropFront(std::size_t drop) {
    Trace& t = trace_;
    drop = std::min(drop, t.frames.size());
    Trace chunk;
    chunk.slots = t.slots;
    chunk.frames = t.frames.slice(0, drop);
    // Calls are appended in frame order, so a binary search can split them. One made just before
    // frame `drop` stays, and its beforeFrame becomes 0.
    const auto kept = std::partition_point(
        t.calls.begin(), t.calls.end(), [&](const TraceCall& c) { return c.beforeFrame < drop; });
    chunk.calls.assign(t.calls.begin(), kept);
    t.frames = t.frames.slice(drop, t.frames.size());
    t.calls.erase(t.calls.begin(), kept);
    for (TraceCall& c : t.calls) c.beforeFrame -= drop;
    carry(t, Array::panel, t.panelHistory, drop);
    carry(t, Array::sound, t.soundHistory, drop);
    t.window = true;
    return chunk;
}

}  // namespace host
