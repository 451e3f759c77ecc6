// A fresh folder for a test of os/, removed with what is in it.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace os {

class TempFolder {
public:
    explicit TempFolder(const char* stem) {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                (std::string(stem) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace os
