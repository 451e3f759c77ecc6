// A plugin library loaded by path, with its sixteen entry points. The records
// cross the boundary by value exactly as abi/records.h lays them out, with the
// host's calling convention.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "abi/exports.h"

namespace host {

struct LoadResult;

// The entry points of one loaded library, named and typed as abi/exports.h
// declares them.
using PluginApi = ExportTable;

class Plugin {
public:
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    ~Plugin();

    const PluginApi& api() const { return api_; }
    const std::filesystem::path& path() const { return path_; }

    // Convenience calls with the records the host would pass.
    void setVehicleSpec() const;
    Handles elapse(std::int32_t timeMs, float speed, std::int32_t* panel,
                   std::int32_t* sound) const;
    void beacon(std::int32_t type, std::int32_t value) const;

private:
    friend LoadResult loadPlugin(const std::filesystem::path& file);
    Plugin(void* library, std::filesystem::path path) : library_(library), path_(std::move(path)) {}

    void* library_;
    std::filesystem::path path_;
    PluginApi api_;
};

struct LoadResult {
    std::unique_ptr<Plugin> plugin;    // set when the library loaded with all exports
    std::string error;                 // otherwise why not, in one line
    std::vector<std::string> missing;  // exports not found, when the library loaded
};

// Loads the library at `file` (best given as an absolute path) and resolves
// the sixteen exports. A file that is missing, not a library, of the wrong
// architecture or lacking exports gives an error naming what is wrong.
LoadResult loadPlugin(const std::filesystem::path& file);

}  // namespace host
