// The picture under construction: where each moment falls on the page, the
// lanes it draws (their bodies sit in svg_lanes_*.cpp), and what it reads
// back from the trace (svg_reading.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/report/svg.h"
#include "host/report/svg_draw.h"

namespace host::svg {

// How a cue is drawn; its label is the slot table's.
struct CueStyle {
    int slot;
    const char* colour;
    bool hollow;  // a closing: an open ring, where an opening is a filled dot
};

// The style of the sound meaning whose default slot is `home`, or nullptr
// when it is no cue.
const CueStyle* cueStyle(int home);

// A meaning's short name, by its default slot, which fits the margin and the marks.
std::string shortName(Array array, int home);

// A stretch of the closing lane.
struct Closing {
    std::size_t first;
    std::size_t end;  // the frame after it (where the next state begins)
    enum Kind { closing, held } kind;
    enum Ending { shut, cut, restarted, open } ending;  // how a closing ended
};

class Picture {
public:
    Picture(const Trace& t, const SvgOptions& options) : trace_(t), options_(options) {
        const std::int32_t t0 = t.frames.front().time;
        const std::int32_t t1 = t.frames.back().time;
        start_ = std::min<std::int32_t>(0, t0);
        span_ = std::max<double>(1000.0, static_cast<double>(t1 - start_));
    }

    double x(std::int32_t ms) const { return kLeft + (kRight - kLeft) * (ms - start_) / span_; }
    // Where frame `i`'s state begins and ends: it lasts until the next frame.
    double xAt(std::size_t i) const {
        return i < trace_.frames.size() ? x(trace_.frames[i].time) : kRight;
    }
    double xEnd(std::size_t frame) const { return xAt(frame + 1); }

    void write(std::ostream& out);

private:
    void laneFrame(double top, double height, const std::string& name, const std::string& note);
    void speedLane(double top, double height);
    void handlesLane(double top, double height);
    void sideLane(double top, double height);
    void doorsLane(double top, double height);
    void closingLane(double top, double height);
    void hostLane(double top, double height);
    double lampLane(double top, const std::vector<int>& rows);
    double soundLane(double top);
    double keyLane(double top);
    double expectationLane(double top);
    void axis(double top, double bottom);
    void legend(std::ostream& out, double y) const;
    // What the trace says, read back from the cues and lamps.
    std::vector<int> doorsOpen() const;
    std::vector<Closing> closings() const;
    std::vector<int> lampRows() const;
    bool acted(const TraceCall& press) const;

    // The picture names a meaning by its default slot (slot::kShut, ...);
    // these read it where the trace's mapping had it written, and a meaning
    // written nowhere reads as 0 and never changes.
    int at(Array a, int home) const { return slotOf(a, home, trace_.slots); }
    // The default slot of the meaning written at `s`, or -1 for none.
    int home(Array a, int s) const {
        const SlotInfo* info = slotInfo(a, s, trace_.slots);
        return info != nullptr ? info->slot : -1;
    }
    std::int32_t value(Array a, int home, std::size_t i) const {
        const int s = at(a, home);
        return s == slotmap::kOff ? 0 : trace_.valueAt(a, s, i);
    }
    std::int32_t sound(int s, std::size_t i) const { return value(Array::sound, s, i); }
    std::int32_t panel(int s, std::size_t i) const { return value(Array::panel, s, i); }
    bool changed(Array a, int home, std::size_t i) const {
        const int s = at(a, home);
        for (const SlotChange& ch : trace_.frames[i].changes) {
            if (s != slotmap::kOff && ch.array == a && ch.slot == s) return true;
        }
        return false;
    }

    const Trace& trace_;
    SvgOptions options_;
    std::int32_t start_ = 0;
    double span_ = 1;
    std::ostringstream s_;
};

}  // namespace host::svg
