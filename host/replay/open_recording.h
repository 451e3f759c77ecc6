// Reading a recording for a subcommand: a file that cannot be read gets one
// line with the byte offset and what was expected; a damaged tail is said
// once and what came before it is used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "recorder/format/reader.h"

namespace host {

std::optional<rec::Recording> openRecording(const std::string& command,
                                            const std::filesystem::path& file);

}  // namespace host
