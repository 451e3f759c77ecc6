// Reading a recording for a subcommand: a file that cannot be read gets one
// line with the byte offset and what was expected; a damaged tail, a
// missing end block and a reserved field that is not zero are each said
// once, and what could be read is used.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "recording/reader.h"

namespace host {

// The file is read through once here and its events again, block by block,
// each time the command walks them: memory stays bounded by a block.
std::unique_ptr<rec::RecordingFile> openRecording(const std::string& command,
                                                  const std::filesystem::path& file);

// The exit status of replay, dump and convert when they showed what they
// could of a recording that is not whole (damaged, cut off, with a field
// this version does not write, or replayed only in part).
inline constexpr int kNotWholeStatus = 3;

// Where a recording ended by a crash, for a line of its own: "the plugin
// crashed (signal 11, SIGSEGV) in Elapse at 6.400 s, after frame 399";
// empty when it did not end so.
std::string crashText(const rec::Recording& r);

// Whether every byte up to the end block was read as this version writes it.
inline bool isWhole(const rec::Recording& r) { return !r.tail && r.end && r.warnings.empty(); }

}  // namespace host
