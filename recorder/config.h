// atsrec.ini, beside the proxy: which plugin to load, where recordings go,
// how large one may grow, which files to capture and how many slots the
// host's arrays hold. Every key has a default; packaging/atsrec.ini shows
// them all, commented.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abi/slots.h"

namespace rec {

struct Config {
    std::string plugin;                 // relative to the proxy's folder; empty: none named
    std::string folder = "recordings";  // relative to the proxy's folder
    std::uint64_t maxBytes = 200ull << 20;
    // "{plugin}.ini" is the plugin's own settings file beside it; any other
    // name is relative to the host's current directory.
    std::vector<std::string> capture = {"{plugin}.ini", "./ATS.ini"};
    // How many slots the host's arrays hold, as atsrec.ini states them; 0:
    // not stated, and the proxy takes what the plugin's settings declare, or
    // the least the interface promises (resolveArraySizes).
    int panelSlots = 0;
    int soundSlots = 0;
    std::size_t bufferBytes = 4u << 20;  // the ring between the host's thread and the writer
    std::vector<std::string> warnings;   // lines the reader did not take, for the log
};

inline constexpr std::string_view kPluginSettingsCapture = "{plugin}.ini";

// The keys of atsrec.ini's text, in UTF-8 (readConfig decodes the file).
Config parseConfig(std::string_view text);

// atsrec.ini read through os::readTextFile: in whatever encoding the author
// saved it, its paths in UTF-8. No config, and the line for the log that
// names the file and says why, when it cannot be read or decoded.
struct ConfigFile {
    std::optional<Config> config;
    std::string error;
};
ConfigFile readConfig(const std::filesystem::path& file);

// The array sizes to record: atsrec.ini's where it states them, else what the
// plugin's settings declare (`declared`, from the files as the plugin reads
// them), which is the least the interface promises without a declaration.
// A line for the log for each array the declaration makes larger than
// atsrec.ini's, whose slots past it go unrecorded.
std::vector<std::string> resolveArraySizes(Config& c, int declaredPanel, int declaredSound);

}  // namespace rec
