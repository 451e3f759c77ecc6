// A fresh temporary folder holding a copy of the plugin, made the current
// directory while the plugin is loaded: the plugin reads ./ATS.ini from the
// current directory and writes its own settings file beside itself, so every
// run starts from exactly the files the caller put there.
#pragma once

#include <filesystem>
#include <string>

#include "host/load/temp_folder.h"

namespace host {

class Sandbox {
public:
    // Copies `plugin` into a new folder under `under` (default: the system's
    // temporary folder). Throws std::runtime_error when the folder or the
    // copy cannot be made.
    explicit Sandbox(const std::filesystem::path& plugin, const std::filesystem::path& under = {});
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    // Leaves the folder and removes it, unless keep() was called.
    ~Sandbox();

    const std::filesystem::path& dir() const { return folder_.path(); }
    const std::filesystem::path& plugin() const { return plugin_; }
    // The settings file the plugin reads beside itself: its name with the
    // extension replaced by ".ini".
    std::filesystem::path pluginSettings() const;

    void writeFile(const std::filesystem::path& name, const std::string& text) const;
    // Makes the folder the current directory (until destruction).
    void enter();
    void keep() { folder_.keep(); }

private:
    TempFolder folder_;  // removed after the destructor has left it
    std::filesystem::path plugin_;
    std::filesystem::path previous_;
    bool entered_ = false;
};

}  // namespace host
