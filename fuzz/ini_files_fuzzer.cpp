// The settings-file properties on real files, through the plugin's own
// profile operations: slower than the in-memory target, but it covers the
// file I/O as well.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "settings_file_check.h"

namespace {

// The folder is made on the first call and kept in a static, so every input in one process reuses
// it and files from earlier inputs are still there.
const std::string& workDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/doorctl-fuzz-ini-XXXXXX";
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and pattern then
        // holds the real folder name.
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    return dir;
}

struct RealFiles final : settings_check::Files {
    std::string path(const char* name) override { return workDir() + "/" + name; }
    void put(const std::string& path, const std::string& text) override {
        // Truncating drops the tail of a longer file that an earlier input left under the same
        // path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        FUZZ_CHECK(out.good());
    }
    std::string get(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        FUZZ_CHECK(in.good());
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The result of unlink is ignored because the checks also remove files that may not exist yet,
    // such as saved.ini on the first input.
    void remove(const std::string& path) override { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RealFiles files;
    return settings_check::check(data, size, files);
}
