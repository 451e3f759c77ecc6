// One station stop from approach to departure, driven through a loaded
// plugin's exports as the host would: the fixed sequence the instruction
// counts run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/load/plugin.h"
#include "host/load/sandbox.h"
#include "settings/slot_map.h"

struct StopRun {
    std::int64_t elapseCalls = 0;
    std::int64_t keyDownCalls = 0;
    // Whether the stop went as a stop goes, judged from what the host sees:
    // every cue of the sequence that a slot shows reached it in its phase,
    // and the power cut while released and restored after the shut.
    bool complete = false;
};

// For a plugin freshly loaded whose settings file gives `slots` (a meaning
// that is off is not looked for).
StopRun runTypicalStop(const host::PluginApi& plugin,
                       const slotmap::SlotMap& slots = slotmap::defaultSlotMap());

// The plugin at `plugin` loaded as a host loads it, from a fresh folder with
// no ./ATS.ini and, when `settings` names one (in UTF-8), that settings file
// beside it (else none: the defaults); with the slots the file gives. When
// it cannot be, `loaded()` is null and `error()` says why.
class StopSite {
public:
    StopSite(const std::filesystem::path& plugin, const char* settings);
    const host::Plugin* loaded() const { return loaded_.plugin.get(); }
    const std::string& error() const { return error_; }
    const slotmap::SlotMap& slots() const { return slots_; }

private:
    host::Sandbox sandbox_;
    host::LoadResult loaded_;
    slotmap::SlotMap slots_;
    std::string error_;
};
