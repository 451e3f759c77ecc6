// The host's side of the calls: the page asks, this makes the export call and
// records it with the frame that follows, as atshost's runner does.
#include "web/glue/cab_host.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "abi/calls.h"
#include "abi/exports.h"
#include "abi/keys.h"
#include "host/run/call_values.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace cab {
namespace {

host::Trace recorded;
std::array<std::int32_t, host::kPanelSize> panel{};
std::array<std::int32_t, host::kSoundSize> sound{};
std::array<std::int32_t, host::kPanelSize> panelBefore{};
std::array<std::int32_t, host::kSoundSize> soundBefore{};
Handles handles{};
std::int32_t clock = 0;
std::string handed;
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

template <std::size_t N>
void diff(host::Array array, const std::array<std::int32_t, N>& now,
          std::array<std::int32_t, N>& before,
          std::array<std::vector<std::pair<std::size_t, std::int32_t>>, N>& history,
          std::size_t frame, std::vector<host::SlotChange>& changes) {
    for (std::size_t i = 0; i < N; ++i) {
        if (now[i] == before[i]) continue;
        changes.push_back({array, static_cast<int>(i), before[i], now[i]});
        history[i].emplace_back(frame, now[i]);
        before[i] = now[i];
    }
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

void record(int line, host::CallAction c) {
    if (c.call == CallId::KeyDown || c.call == CallId::KeyUp) c.note = keyNote(c.a);
    host::invoke(linkedApi(), c);
    recorded.calls.push_back({line, recorded.frames.size(), clock, std::move(c)});
}

}  // namespace

const host::Trace& trace() { return recorded; }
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
    cab::handles = Elapse(state, cab::panel.data(), cab::sound.data());
    const std::size_t index = cab::recorded.frames.size();
    host::TraceFrame out{1, time, speed, cab::handles, {}};
    cab::diff(host::Array::panel, cab::panel, cab::panelBefore, cab::recorded.panelHistory, index,
              out.changes);
    cab::diff(host::Array::sound, cab::sound, cab::soundBefore, cab::recorded.soundHistory, index,
              out.changes);
    cab::recorded.frames.push_back(std::move(out));
}

// The host's arrays and the handles of the latest frame, for the page to read.
EMSCRIPTEN_KEEPALIVE const std::int32_t* cab_panel() { return cab::panel.data(); }
EMSCRIPTEN_KEEPALIVE const std::int32_t* cab_sound() { return cab::sound.data(); }
EMSCRIPTEN_KEEPALIVE const Handles* cab_handles() { return &cab::handles; }

}  // extern "C"
