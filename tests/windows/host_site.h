// The site every test of the built DLL stands in: a fresh folder with the
// host's current directory in it and the DLL copied where a test puts it,
// and what the tests read back (the settings file through the profile
// functions, the tree of files, a file's bytes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/windows/plugin_host.h"

namespace fs = std::filesystem;

// The DLL under test, from the command line.
extern std::string builtDll;

// Key codes of the host's plugin keys by name.
inline constexpr std::int32_t kKeyA1 = 1, kKeyB2 = 4, kKeyD = 7, kKeyE = 8;

inline constexpr std::int32_t kPlayOnce = 1, kStop = -10000, kLoop = 0, kLeave = 2;

// A settings file as the profile functions see it: its sections in order,
// each with its key=value lines in order.
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Through the wide functions, which reach a file of any name.
Sections readSettings(const fs::path& path);

// The file the plugin saves: every saved key of the table at its default,
// closetime and DoorL as given.
Sections savedFile(const std::string& closetime, const std::string& doorL);

// Every file and folder under `root`, relative, folders ending in '\', sorted;
// paths beyond MAX_PATH are listed too.
std::vector<std::string> tree(const fs::path& root);

// A fresh folder with the host's current directory "host" in it.
struct Site {
    TempDir root;
    fs::path host = root.path() / "host";
    fs::path folder(const std::string& name) const {
        fs::create_directories(root.path() / name);
        return root.path() / name;
    }
    fs::path copyDll(const fs::path& to) const;
    Site() { fs::create_directory(host); }
};

// As most tests begin: the DLL copied to plugin\doorctl.dll of a fresh site
// and loaded from the host's current directory.
struct LoadedDll {
    Site site;
    fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    CurrentDir cwd{site.host};
    PluginHost plugin{dll};
};

std::string readBytes(const fs::path& path);
