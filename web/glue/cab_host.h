// The page's host: it holds the arrays the plugin writes and records every
// call and frame as atshost does, so the picture, the frame log and the saved
// scenario all read one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/report/trace.h"

namespace cab {

// Where the in-memory file system keeps the library: its settings file is
// /plugin/doorctl.ini, and /plugin is the current folder, so "./ATS.ini" is
// /plugin/ATS.ini, as in the folder atshost runs a plugin from.
inline constexpr const char* kLibraryFolder = "/plugin";

// The page's frame step in ms: atshost's default, so a saved drive's `run`
// statements need no `step`.
inline constexpr std::int32_t kFrameStep = 16;
inline constexpr const char* kLibraryPath = "/plugin/doorctl.so";
inline constexpr const char* kPluginIniPath = "/plugin/doorctl.ini";
inline constexpr const char* kAtsIniPath = "/plugin/ATS.ini";

// A settings file as the plugin found it when it was loaded.
struct LoadedFile {
    bool present = false;
    std::string text;
};
struct LoadedFiles {
    LoadedFile plugin;  // doorctl.ini beside the library
    LoadedFile ats;     // ./ATS.ini
};
const LoadedFiles& loadedFiles();

// The drive since the library was loaded, as far back as the page keeps it:
// the last kHistory ms of frames (and the calls between them), trimmed from
// the front a chunk at a time, so memory stays flat however long the page
// drives. The frames dropped live on as scenario lines (noteDropped).
const host::Trace& trace();
inline constexpr std::int32_t kHistory = 10 * 60 * 1000;

// The frames and calls about to leave the record, as a trace of their own
// (the calls' frames counted from its first frame): cab_scenario.cpp writes
// them as the saved drive's unchecked start.
void noteDropped(const host::Trace& chunk);
// Forget what was dropped: a new load.
void forgetDropped();
// The history's length in ms now (kHistory unless a test set another).
std::int32_t historyKept();

// The first frame at or after `time` ms (the number of frames if none is).
std::size_t firstFrameFrom(std::int32_t time);

// The words of cab_desk(), by their place; the page reads them by these names
// (cab_vocabulary_json's "desk").
enum DeskWord : int {
    deskSide,        // -1 left, +1 right, 0 none released
    deskClosing,     // a closing runs, to the deadline
    deskDeadline,    // the frame time the closing ends (ms)
    deskReopenHeld,  // the re-open key holds a released side
    deskInterlock,   // the next frame cuts traction
    deskMoving,      // the plugin counts the train as moving
    deskShut,        // the doors are shut
    deskNotch,       // the power notch the host set
    deskGiven,       // the power the latest frame gave
    kDeskWords
};
inline constexpr const char* kDeskWordNames[kDeskWords] = {
    "side", "closing", "deadline", "reopenHeld", "interlock", "moving", "shut", "notch", "given"};

// The fields of the Handles record that cab_handles() points at, as the page
// names them (cab_vocabulary_json's "handles"), each with its int32 word.
struct HandleField {
    const char* name;
    std::size_t word;
};
inline constexpr HandleField kHandleFields[] = {
    {"brake", offsetof(Handles, brake) / sizeof(std::int32_t)},
    {"power", offsetof(Handles, power) / sizeof(std::int32_t)},
    {"reverser", offsetof(Handles, reverser) / sizeof(std::int32_t)},
    {"constantSpeed", offsetof(Handles, constantSpeed) / sizeof(std::int32_t)}};
static_assert(sizeof kHandleFields / sizeof kHandleFields[0] * sizeof(std::int32_t) ==
                  sizeof(Handles),
              "every field of Handles is named for the page");

// A text handed to the page; valid until the next call that returns one.
const char* handOut(std::string text);

// The bytes the page put at cab_bytes(), `length` of them.
std::string_view handedIn(int length);

}  // namespace cab
