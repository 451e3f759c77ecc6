// The timeline for people: one block per frame where something changed, the
// host's calls in between.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "host/report/clean_text.h"
#include "host/report/trace.h"
#include "po/messages.h"

namespace host {
namespace {

// One decimal, or as many more (up to three) as the speed has: a ramp's
// 5.04 and 4.992 on either side of a threshold must not both read "5.0".
std::string speedText(float v) {
    char buf[32];
    for (int decimals = 1; decimals <= 3; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        if (std::abs(std::strtod(buf, nullptr) - static_cast<double>(v)) < 5e-4) break;
    }
    return buf;
}

std::string pad(std::string s, std::size_t width, bool right = true) {
    if (s.size() >= width) return s;
    return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// A column's head, right-aligned in terminal columns: a translated head may
// hold characters two columns wide.
std::string head(const std::string& text, std::size_t width) {
    const std::string filled = messages::padded(text, width);
    return std::string(std::max<std::size_t>(1, filled.size() - text.size()), ' ') + text;
}

std::string changeText(const Trace& trace, const SlotChange& c) {
    std::string text = slotLabel(c.array, c.slot, trace.slots) + ": " + valueText(c.array, c.after);
    if (slotInfo(c.array, c.slot, trace.slots) == nullptr)
        text += messages::tr("  (not a documented slot)");
    return text;
}

// A frame whose only shown change is one panel slot, with the same handles
// as the frame before: a candidate for folding a blinking lamp into one line.
const SlotChange* loneLampChange(const Trace& trace, std::size_t i) {
    if (i == 0) return nullptr;
    const Handles& a = trace.frames[i].handles;
    const Handles& b = trace.frames[i - 1].handles;
    if (a.brake != b.brake || a.power != b.power || a.reverser != b.reverser ||
        a.constantSpeed != b.constantSpeed) {
        return nullptr;
    }
    const SlotChange* lone = nullptr;
    for (const SlotChange& c : trace.frames[i].changes) {
        if (!shownChange(c)) continue;
        if (lone != nullptr || c.array != Array::panel) return nullptr;
        lone = &c;
    }
    return lone;
}

// A notch the next frame does not pass on would otherwise leave no line at
// all: the handle it returns did not change.
std::string notchNote(const Trace& trace, std::size_t index) {
    const TraceCall& c = trace.calls[index];
    if (c.call.call != CallId::SetPower || c.beforeFrame >= trace.frames.size()) return {};
    for (std::size_t k = index + 1;
         k < trace.calls.size() && trace.calls[k].beforeFrame == c.beforeFrame; ++k) {
        if (trace.calls[k].call.call == CallId::SetPower) return {};  // a later notch counts
    }
    const std::int32_t given = trace.frames[c.beforeFrame].handles.power;
    if (given == c.call.a) return {};
    if (given == 0)
        return messages::trf("  -> power held at 0 by the interlock (notch %d)", c.call.a);
    return messages::trf("  -> power given %d (notch %d)", given, c.call.a);
}

// How a blinking stretch ends: the lamp's next change after `last` coming
// within the blink's own period means the listing only broke off.
std::string blinkEnd(const Trace& trace, int slot, std::size_t first, std::size_t last) {
    const auto& history = trace.panelHistory[static_cast<std::size_t>(slot)];
    std::int32_t period = 0;
    std::int32_t previous = trace.frames[first].time;
    std::size_t next = trace.frames.size();
    for (const auto& [frame, value] : history) {
        if (frame > first && frame <= last) {
            period = std::max(period, trace.frames[frame].time - previous);
            previous = trace.frames[frame].time;
        }
        if (frame > last) {
            next = frame;
            break;
        }
    }
    const std::int32_t at = trace.frames[last].time;
    const std::string value = panelValueText(trace.valueAt(Array::panel, slot, last));
    if (next < trace.frames.size()) {
        if (trace.frames[next].time - at <= period)
            return messages::trf(" (%s), and it goes on blinking", value);
        return messages::trf(", then the blinking stops: %s", value);
    }
    if (trace.frames.back().time - at <= period)
        return messages::trf(" (%s), still blinking when the run ends", value);
    return messages::trf(", then the blinking stops: %s", value);
}

}  // namespace

void writeTable(std::ostream& out, const Trace& trace) {
    if (!trace.title.empty()) out << printable(trace.title) << "\n";
    out << messages::trf("%s on %s", printable(trace.scenarioFile), printable(trace.pluginFile))
        << "\n";
    // A meaning set to -1 never shows below: say so once, above the timeline.
    for (const Unwritten& u : unwrittenMeanings(trace.slots)) out << unwrittenText(u) << "\n";
    out << "\n";
    out << head(messages::tr("time s"), 9) << head(messages::tr("km/h"), 7)
        << head(messages::tr("brake"), 6) << head(messages::tr("power"), 6)
        << head(messages::tr("rev"), 4) << "  " << messages::tr("what") << "\n";
    std::size_t call = 0;
    auto callsBefore = [&](std::size_t frame) {
        for (; call < trace.calls.size() && trace.calls[call].beforeFrame <= frame; ++call) {
            const TraceCall& c = trace.calls[call];
            out << pad(secondsText(c.time), 9) << std::string(23, ' ') << "  > "
                << printable(callText(c.call, true)) << notchNote(trace, call) << "\n";
        }
    };
    auto noCallBefore = [&](std::size_t frame) {
        return call >= trace.calls.size() || trace.calls[call].beforeFrame > frame;
    };
    for (std::size_t i = 0; i < trace.frames.size(); ++i) {
        callsBefore(i);
        if (!shownFrame(trace, i)) continue;
        const TraceFrame& f = trace.frames[i];
        const Handles& h = f.handles;
        std::string head = pad(secondsText(f.time), 9) + pad(speedText(f.speed), 7) +
                           pad(std::to_string(h.brake), 6) + pad(std::to_string(h.power), 6) +
                           pad(std::to_string(h.reverser), 4);
        bool first = true;
        auto line = [&](const std::string& what) {
            out << (first ? head : std::string(head.size(), ' ')) << "  " << what << "\n";
            first = false;
        };
        // A lamp that does nothing but blink gets one line per stretch.
        if (const SlotChange* lamp = loneLampChange(trace, i)) {
            std::size_t last = i;
            int toggles = 1;
            for (std::size_t j = i + 1; j < trace.frames.size() && noCallBefore(j); ++j) {
                if (!shownFrame(trace, j)) continue;
                const SlotChange* next = loneLampChange(trace, j);
                if (next == nullptr || next->slot != lamp->slot) break;
                last = j;
                ++toggles;
            }
            if (toggles >= 4) {
                line(messages::trf("%s: blinking, %d changes until %s%s",
                                   slotLabel(Array::panel, lamp->slot, trace.slots), toggles,
                                   secondsText(trace.frames[last].time),
                                   blinkEnd(trace, lamp->slot, i, last)));
                i = last;
                continue;
            }
        }
        if (i > 0) {
            const Handles& b = trace.frames[i - 1].handles;
            auto handle = [&](const char* name, std::int32_t was, std::int32_t now) {
                if (was != now) line(messages::trf("%s %d -> %d", messages::tr(name), was, now));
            };
            handle(messages::N_("brake handle"), b.brake, h.brake);
            handle(messages::N_("power handle"), b.power, h.power);
            handle(messages::N_("reverser"), b.reverser, h.reverser);
            handle(messages::N_("constant speed"), b.constantSpeed, h.constantSpeed);
        }
        for (const SlotChange& c : f.changes) {
            if (shownChange(c)) line(changeText(trace, c));
        }
        if (first)
            line(trace.window ? messages::tr("(the window's first frame)")
                              : messages::tr("(first frame)"));
    }
    callsBefore(trace.frames.size());
}

}  // namespace host
