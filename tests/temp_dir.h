// A fresh folder per test, removed afterwards, and helpers for the files in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "host/load/temp_folder.h"

class TempDir {
public:
    TempDir() : folder_("doorctl-test") {}

    const std::filesystem::path& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return (path() / name).string(); }

private:
    host::TempFolder folder_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs the test body from another current directory, as the host does.
class CurrentDir {
public:
    explicit CurrentDir(const std::filesystem::path& to) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~CurrentDir() { std::filesystem::current_path(old_); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::filesystem::path old_;
};
