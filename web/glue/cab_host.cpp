// The host's side of the calls: the page asks, this makes the export call and
// records it with the frame that follows, as atshost's runner does.
#include "web/glue/cab_host.h"

#include <emscripten/emscripten.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "abi/calls.h"
#include "abi/exports.h"
#include "abi/keys.h"
#include "controller/run_state.h"
#include "host/model/call_values.h"
#include "host/model/trace_recorder.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace cab {
namespace {

host::Trace recorded;
host::TraceRecorder recorder(recorded);
Handles handles{};
std::int32_t clock = 0;
std::string handed;
std::int32_t historyMs = kHistory;
std::size_t droppedFrames = 0;
std::vector<char> handedBytes;
LoadedFiles loaded;

LoadedFile readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return {true, std::move(text).str()};
}

// "D = DoorL": the key's name and every binding that names it, as a scenario
// line `key down D` is noted.
std::string keyNote(std::int32_t code) {
    const char* name = keyNameOf(code);
    if (name == nullptr) return "code " + std::to_string(code);
    std::string note = name;
    for (const SettingKey& k : kSettingKeys) {
        if (!k.isInt && settings().*k.textField == name) note += " = " + std::string(k.name);
    }
    return note;
}

// The plugin's entry points, linked in, as a host's table of them.
const ExportTable& linkedApi() {
    static const ExportTable api = [] {
        ExportTable a;
#define DOORCTL_LINKED(name) a.name = &::name;
        DOORCTL_FOR_EACH_EXPORT(DOORCTL_LINKED)
#undef DOORCTL_LINKED
        return a;
    }();
    return api;
}

// The record's first `drop` frames, and the calls before them, handed to
// noteDropped and then taken out.
void trim(std::size_t drop) {
    noteDropped(recorder.dropFront(drop));
    droppedFrames += drop;
}

void record(int line, host::CallAction c) {
    if (c.call == CallId::KeyDown || c.call == CallId::KeyUp) c.note = keyNote(c.a);
    host::invoke(linkedApi(), c);
    recorder.call(line, clock, std::move(c));
}

}  // namespace

const host::Trace& trace() { return recorded; }
std::int32_t historyKept() { return historyMs; }
const LoadedFiles& loadedFiles() { return loaded; }

std::size_t firstFrameFrom(std::int32_t time) {
    const auto& f = recorded.frames;
    return static_cast<std::size_t>(
        std::partition_point(f.begin(), f.end(),
                             [&](const host::TraceFrame& x) { return x.time < time; }) -
        f.begin());
}

const char* handOut(std::string text) {
    handed = std::move(text);
    return handed.c_str();
}

std::string_view handedIn(int length) {
    return {handedBytes.data(),
            std::min(handedBytes.size(), static_cast<std::size_t>(std::max(length, 0)))};
}

}  // namespace cab

extern "C" {

// The library is loaded: the settings step its entry runs (the files are in
// place already), then what a host does before the first frame.
EMSCRIPTEN_KEEPALIVE void cab_load() {
    // A process started from a shell has 022; emscripten's start with 0777,
    // which would give every file the plugin writes no permissions at all.
    ::umask(022);
    cab::loaded = {cab::readFile(cab::kPluginIniPath), cab::readFile(cab::kAtsIniPath)};
    settingsStartUpFrom(settings(), cab::kLibraryPath);
    // Every view of the drive names the slots where this load writes them.
    cab::recorded.slots = settings().slots;
    cab::forgetDropped();
    for (const CallId c : {CallId::SetVehicleSpec, CallId::Initialize})
        cab::record(0, {c, 0, 0, "(by the host, before the scenario)"});
}

// One call between frames, by the export's name ("SetPower", "KeyDown", ...);
// false for a name that is not a host call.
EMSCRIPTEN_KEEPALIVE bool cab_call(const char* name, std::int32_t a, std::int32_t b) {
    for (int i = 0; i < kExportCount; ++i) {
        const auto call = static_cast<CallId>(i);
        if (callName(call) != name || !host::scenarioCall(call)) continue;
        cab::record(1, {call, a, b, {}});
        return true;
    }
    return false;
}

// One frame. Times must grow: the page's clock moves by its step.
EMSCRIPTEN_KEEPALIVE void cab_frame(float speed, std::int32_t time) {
    VehicleState state{};
    state.speed = speed;
    state.time = time;
    cab::clock = time;
    cab::handles = Elapse(state, cab::recorder.panel(), cab::recorder.sound());
    cab::recorder.frame(1, time, speed, cab::handles);
    // Trimmed by an eighth of the history at a time: the cost of a trim is
    // spread over as many frames.
    const auto keep = static_cast<std::size_t>(cab::historyMs / cab::kFrameStep);
    const std::size_t chunk = std::max<std::size_t>(keep / 8, 1);
    if (cab::recorded.frames.size() >= keep + chunk) cab::trim(cab::recorded.frames.size() - keep);
}

// How much of the drive the page keeps, in ms (kHistory unless told): for the
// tests, which try a small history rather than drive for many minutes. Every
// load is a module of its own: the page sets it again after each.
EMSCRIPTEN_KEEPALIVE void cab_set_history(std::int32_t ms) {
    cab::historyMs = std::max(ms, 10 * cab::kFrameStep);
}

// The bytes the module's heap has in use: the memory a long drive would grow.
EMSCRIPTEN_KEEPALIVE int cab_heap_bytes() { return static_cast<int>(::mallinfo().uordblks); }

// {"keep":600000,"from":12016,"dropped":3750}: the history's length in ms,
// the time of the first frame kept (0 before any), and how many frames
// before it were dropped.
EMSCRIPTEN_KEEPALIVE const char* cab_history_json() {
    const auto& f = cab::recorded.frames;
    return cab::handOut("{\"keep\":" + std::to_string(cab::historyMs) +
                        ",\"from\":" + std::to_string(f.empty() ? 0 : f.front().time) +
                        ",\"dropped\":" + std::to_string(cab::droppedFrames) + "}");
}

// What the desk says of the doors and traction, from the run state as the
// latest call or frame left it, so that no view has to guess it from a lamp
// that a settings file may have moved or switched off. In the order of
// cab::DeskWord.
EMSCRIPTEN_KEEPALIVE const std::int32_t* cab_desk() {
    static std::array<std::int32_t, cab::kDeskWords> words{};
    const RunState& s = runState;
    const bool switches = s.leftSwitch != 0 || s.rightSwitch != 0;
    words[cab::deskSide] = s.openSide;
    words[cab::deskClosing] = s.closeDeadline != 0;
    words[cab::deskDeadline] = s.closeDeadline;
    // A re-open holds a released side only while no release switch is on:
    // a switch releases it anew.
    words[cab::deskReopenHeld] =
        s.reopenHeld && s.openSide != 0 && s.closeDeadline == 0 && !switches;
    // The next frame gives power 0 whatever the notch: the doors were not
    // shut at the end of this one.
    words[cab::deskInterlock] = !s.doorsShut && settings().DIR != 0;
    words[cab::deskMoving] = s.moving;
    words[cab::deskShut] = s.doorsShut;
    words[cab::deskNotch] = s.powerNotch;
    words[cab::deskGiven] = s.outHandles.power;
    return words.data();
}

// The host's arrays and the handles of the latest frame, for the page to read.
// Room for `size` bytes the page hands in (a settings file's), with their
// length: valid until the next call of this.
EMSCRIPTEN_KEEPALIVE char* cab_bytes(int size) {
    cab::handedBytes.assign(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    return cab::handedBytes.data();
}

// The length of the latest text handed out, which may hold a NUL.
EMSCRIPTEN_KEEPALIVE int cab_handed_length() { return static_cast<int>(cab::handed.size()); }

EMSCRIPTEN_KEEPALIVE const std::int32_t* cab_panel() { return cab::recorder.panel(); }
EMSCRIPTEN_KEEPALIVE const std::int32_t* cab_sound() { return cab::recorder.sound(); }
EMSCRIPTEN_KEEPALIVE const Handles* cab_handles() { return &cab::handles; }

}  // extern "C"
