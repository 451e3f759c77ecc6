// The page's host: it holds the arrays the plugin writes and records every
// call and frame as atshost does, so the picture, the frame log and the saved
// scenario all read one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// Everything since the library was loaded.
const host::Trace& trace();

// The first frame at or after `time` ms (the number of frames if none is).
std::size_t firstFrameFrom(std::int32_t time);

// A text handed to the page; valid until the next call that returns one.
const char* handOut(std::string text);

}  // namespace cab
