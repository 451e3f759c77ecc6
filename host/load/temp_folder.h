// A fresh folder of its own under the system's temporary folder (or another
// base), removed with everything in it when the object goes, unless kept.
// The one way the host, its tests and the benchmarks make a scratch folder.
#pragma once

#include <filesystem>
#include <string>

namespace host {

class TempFolder {
public:
    // A new folder called PREFIX-NUMBER. Throws std::runtime_error when none
    // can be made.
    explicit TempFolder(const std::string& prefix, const std::filesystem::path& base = {});
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Gives back any write permission a user of the folder took away, so that
    // everything in it can go, then removes it.
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    void keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace host
