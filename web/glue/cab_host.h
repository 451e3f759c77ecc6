// The page's host: it holds the arrays the plugin writes and records every
// call and frame as atshost does, so the picture, the frame log and the saved
// scenario all read one record.
#pragma once

#include <string>

#include "host/report/trace.h"

namespace cab {

// Where the in-memory file system keeps the library: its settings file is
// /plugin/doorctl.ini, and /plugin is the current folder, so "./ATS.ini" is
// /plugin/ATS.ini, as in the folder atshost runs a plugin from.
inline constexpr const char* kLibraryPath = "/plugin/doorctl.so";

// Everything since the library was loaded.
const host::Trace& trace();

// A text handed to the page; valid until the next call that returns one.
const char* handOut(std::string text);

}  // namespace cab
