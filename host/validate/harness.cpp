// What every validate check stands on (see harness.h).
#include "host/validate/harness.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "po/messages.h"

namespace host::checks {

// The sandbox member is declared before plugin, so on destruction the plugin goes first and its
// folder after it. Keep that order when adding members. A failed load throws CheckError, so a
// Fresh that exists holds a plugin.
Fresh::Fresh(const CheckContext& c) : sandbox(c.plugin, c.workDir) {
    sandbox.enter();
    LoadResult r = loadPlugin(sandbox.plugin());
    if (!r.plugin) throw CheckError{messages::trf("cannot load the plugin: %s", r.error)};
    plugin = std::move(r.plugin);
}

// The file has to be written before loadPlugin runs, so that it is there when the plugin loads.
// filename() drops any folder part.
Fresh::Fresh(const CheckContext& c, const std::string& settings) : sandbox(c.plugin, c.workDir) {
    sandbox.writeFile(sandbox.pluginSettings().filename(), settings);
    sandbox.enter();
    LoadResult r = loadPlugin(sandbox.plugin());
    if (!r.plugin) throw CheckError{messages::trf("cannot load the plugin: %s", r.error)};
    plugin = std::move(r.plugin);
}

void Workload::events(const Plugin& p) {
    const PluginApi& api = p.api();
    // phaseLeft_ starts at 0 and standing_ at true, so the first call already ends a phase: the
    // drive opens with a run of 200 to 4000 frames towards a target of 10 to 130.
    if (--phaseLeft_ <= 0) {
        standing_ = !standing_;
        phaseLeft_ = pick(200, 4000);
        target_ = standing_ ? 0.0f : static_cast<float>(pick(10, 130));
    }
    // The speed moves at most 0.6 a frame, so reaching 60 from rest takes about 100 frames. The
    // last step is just what remains, so it does not overshoot.
    speed_ += std::clamp(target_ - speed_, -0.6f, 0.6f);
    // One roll gives at most one event per frame, and 29 to 999 give none, about 97% of frames.
    // Rolls 25 and 26 need a second draw of 1 in 100, so each of those events comes about ten
    // times in a million frames. An added draw changes the rest of the drive for a given seed.
    const int roll = pick(0, 999);
    if (roll < 8)
        api.KeyDown(pick(0, 15));
    else if (roll < 14)
        api.KeyUp(pick(0, 15));
    else if (roll < 16)
        api.DoorOpen();
    else if (roll < 18)
        api.DoorClose();
    else if (roll < 20)
        api.SetPower(pick(0, 5));
    else if (roll < 22)
        api.SetBrake(pick(0, 8));
    else if (roll < 23)
        api.SetReverser(pick(-1, 1));
    else if (roll < 25)
        p.beacon(pick(85, 89), pick(-600, 600));
    else if (roll == 25 && pick(0, 99) == 0)
        api.Initialize(pick(0, 2));
    else if (roll == 26 && pick(0, 99) == 0)
        p.setVehicleSpec();
    else if (roll == 27)
        api.HornBlow(pick(0, 2));
    else if (roll == 28)
        api.SetSignal(pick(0, 6));
}

std::string Arrays::pastEnd() {
    for (const bool isPanel : {true, false}) {
        auto& arr = isPanel ? panel : sound;
        // Indexes here count the front guard too, so slot n sits at kGuard + n, and i - kGuard
        // below turns an index back into a slot number.
        const int end = kGuard + (isPanel ? slot::kMinPanelSize : slot::kMinSoundSize);
        for (int i = end; i < kGuard + kWatchedGuard; ++i) {
            std::int32_t& v = arr[static_cast<std::size_t>(i)];
            if (v == kCanary) continue;
            std::string what =
                slotName(isPanel ? "panel" : "sound", i - kGuard) + " = " + std::to_string(v);
            // v refers into the array, so the text is built before the canary overwrites the
            // value. Without the reset, the same write would be reported again at the next look.
            v = kCanary;
            return what;
        }
    }
    return {};
}

void checkGuards(Arrays& a, std::int32_t timeMs) {
    const std::string past = a.pastEnd();
    if (past.empty()) return;
    throw CheckError{
        messages::trf("wrote %s in the frame at %d ms, past the least arrays the "
                      "interface promises (panel 0-%d, sound 0-%d): a host that "
                      "gives no more crashes",
                      past, timeMs, slot::kMinPanelSize - 1, slot::kMinSoundSize - 1)};
}

Handles elapseOn(const Plugin& p, std::int32_t timeMs, float speed, Arrays& a) {
    const Handles h = p.elapse(timeMs, speed, a.panelSlots(), a.soundSlots());
    checkGuards(a, timeMs);
    return h;
}

Handles Workload::frame(const Plugin& p, Arrays& a) {
    // The pointer overload moves time_ forward before its elapse call, so time_ read afterwards is
    // the time of this very frame.
    const Handles h = frame(p, a.panelSlots(), a.soundSlots());
    checkGuards(a, time_);
    return h;
}

void start(const Fresh& f) {
    f.api().Load();
    f.plugin->setVehicleSpec();
    f.api().Initialize(0);
}

CheckResult passed(std::string message) { return {Status::passed, std::move(message), {}}; }
CheckResult failed(std::string message) { return {Status::failed, std::move(message), {}}; }

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string hex(std::int32_t v) {
    char buf[16];
    // %X takes an unsigned value: -1 prints as 0xFFFFFFFF.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
    return buf;
}

std::string slotName(const char* array, int index) {
    // A string_view compares the characters; == on two char pointers would compare addresses.
    const bool panel = std::string_view(array) == "panel";
    if (index < 0)
        return panel ? messages::trf("panel[%d]", index) : messages::trf("sound[%d]", index);
    return panel ? messages::trf("panel %d", index) : messages::trf("sound %d", index);
}

std::string slotRanges(const std::vector<int>& slots) {
    std::vector<int> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates must go, because the run test below wants each neighbour to be exactly one
    // higher. {5, 3, 4, 4, 9} becomes 3, 4, 5, 9 and gives "3-5, 9".
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string out;
    for (std::size_t i = 0; i < sorted.size();) {
        // i is the first slot of a run and j grows to its last; a lone slot leaves j == i and gets
        // no dash.
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(sorted[i]);
        if (j > i) out += "-" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return out.empty() ? messages::tr("none") : out;
}

}  // namespace host::checks
