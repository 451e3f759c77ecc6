// Every file an author names (a scenario, a settings file, an ATS.ini, a
// lint input, a recording) is read through here: only a regular file, and
// only up to a size that keeps every command quick and its memory small. A
// FIFO would block for ever, a device never ends, and a directory is a slip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// Text an author writes by hand or by a tool: scenarios.
inline constexpr std::uintmax_t kTextInputLimit = std::uintmax_t{64} << 20;
// A settings file a run copies beside the plugin: a few dozen lines, as a
// rule. The run sets each of the scenario's lines into it with a pass over
// the file, so its size bounds the run's time (the lint takes bigger ones).
inline constexpr std::uintmax_t kRunSettingsLimit = std::uintmax_t{128} << 10;
// A desk tool's own settings, as atsrec.ini: a few lines of keys, read while
// the simulator waits for the plugin to load (the plugin's own settings
// file has the same bound).
inline constexpr std::uintmax_t kToolSettingsLimit = std::uintmax_t{256} << 10;
// Recordings of long drives are bigger than any text we read, and the proxy
// stops one at 200 MB unless told otherwise.
inline constexpr std::uintmax_t kRecordingInputLimit = std::uintmax_t{512} << 20;

struct InputFile {
    std::optional<std::string> bytes;
    std::string error;  // "PATH: is a FIFO (named pipe), not a regular file", when no bytes
};

// Empty when `path` names a regular file, else the line that says what it
// is instead ("PATH: is a directory, not a scenario"), or that it is missing.
std::string irregularFile(const std::filesystem::path& path, std::string_view what);

// Empty when `path` names a regular file of at most `limit` bytes, for a
// reader that takes the file a part at a time; else the line that
// readInputFile would give.
std::string unreadableInput(const std::filesystem::path& path, std::string_view what,
                            std::uintmax_t limit);

// The whole file, or one line that says why not. `what` names the file for
// the message, marked NC_("file kind", "scenario") where it is named and
// translated here ("settings file", "recording"). A file whose size
// or time of change is not the same after the read as before it, or that
// gave fewer or more bytes than its size, changed while it was read: that
// is an error too ("PATH: changed while being read ..."), never a part of it.
InputFile readInputFile(const std::filesystem::path& path, std::string_view what,
                        std::uintmax_t limit = kTextInputLimit);

// Tests only: called with the path after the file's size is taken and before
// it is read, where another process could change it. Empty: nothing.
void setBeforeReadHookForTests(std::function<void(const std::filesystem::path&)> hook);

}  // namespace os
