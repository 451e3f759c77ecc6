// The settings-file properties with the files in memory: the scanner, the
// profile text functions, the key table, the settings code and the lint, with
// no disk in the way, so a fuzzing minute runs many more inputs: the core as
// built, over the in-memory profile table for each input.
#include "profile_memory.h"
#include "settings_file_check.h"

namespace {

struct MemoryFiles final : settings_check::Files {
    std::string path(const char* name) override { return std::string("mem/") + name; }
    void put(const std::string& path, const std::string& text) override {
        profile_memory::files()[path] = text;
    }
    std::string get(const std::string& path) override {
        const auto it = profile_memory::files().find(path);
        FUZZ_CHECK(it != profile_memory::files().end());
        return it->second;
    }
    void remove(const std::string& path) override { profile_memory::files().erase(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const profile::UseOperations inMemory(profile_memory::kOperations);
    MemoryFiles files;
    return settings_check::check(data, size, files);
}
