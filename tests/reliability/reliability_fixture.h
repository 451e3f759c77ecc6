// The state a freshly loaded library has, restored around every case, and a
// temporary folder that is removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/draws.h"
#include "controller/run_state.h"
#include "host/load/temp_folder.h"
#include "settings/settings.h"

inline void restoreLoadTimeState() {
    runState = RunState{};
    settings().setDefaults();
    settings().lastPath = "./ATS.ini";
    drawGenerator().seed();
}

// The names in a folder, sorted.
inline std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Reliability : public ::testing::Test {
protected:
    void SetUp() override { restoreLoadTimeState(); }
    void TearDown() override { restoreLoadTimeState(); }
};

class TempDir {
public:
    TempDir() : folder_("doorctl-reliability"), path_(folder_.path().string()) {}

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    host::TempFolder folder_;  // gives back the permissions a case took away
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
