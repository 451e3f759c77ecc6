// Loading the plugin, which runs its settings step, against loading an empty
// library: both copied into a fresh folder and loaded from there, as a host
// loads a plugin from its own folder.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every key the settings file knows, so the step reads each one.
constexpr const char* kFullSettings =
    "[DATA]\n"
    "closetime=4000\n"
    "doorlock=1\n"
    "DoorNum=4\n"
    "DIR=1\n"
    "[Key]\n"
    "DoorL=D\n"
    "DoorR=F\n"
    "DoorC=E\n"
    "DoorCar=G\n"
    "ReOpen=A1\n";

struct LoadFolder {
    fs::path dir;
    fs::path plugin;
    fs::path empty;
    fs::path settingsFile;

    LoadFolder() {
        std::string pattern = (fs::temp_directory_path() / "doorctl-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        plugin = dir / "doorctl.so";
        empty = dir / "empty.so";
        settingsFile = dir / "doorctl.ini";
        fs::copy_file(DOORCTL_PLUGIN_FILE, plugin);
        fs::copy_file(DOORCTL_EMPTY_LIBRARY_FILE, empty);
    }

    ~LoadFolder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

LoadFolder& folder() {
    static LoadFolder instance;
    return instance;
}

// The plugin first looks for ./ATS.ini; the measured folder has none, so the
// working directory is the folder for the duration.
class InFolder {
public:
    explicit InFolder(const fs::path& dir) : previous_(::open(".", O_RDONLY | O_DIRECTORY)) {
        if (::chdir(dir.c_str()) != 0) std::abort();
    }
    ~InFolder() {
        if (previous_ >= 0) {
            if (::fchdir(previous_) != 0) std::abort();
            ::close(previous_);
        }
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int previous_;
};

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

enum class Library { empty, pluginWithSettings, pluginWithoutSettings };

void load(benchmark::State& bench, Library which) {
    LoadFolder& f = folder();
    const InFolder here(f.dir);
    const std::string path = (which == Library::empty ? f.empty : f.plugin).string();
    std::error_code ignored;
    fs::remove(f.settingsFile, ignored);
    if (which == Library::pluginWithSettings) writeFile(f.settingsFile, kFullSettings);

    for (auto _ : bench) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            bench.SkipWithError(::dlerror());
            break;
        }
        bench.PauseTiming();
        ::dlclose(handle);
        // A library that stayed mapped would not run its entry again, and the
        // next load would measure nothing.
        if (void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(still);
            bench.SkipWithError("the library stays loaded after dlclose");
            break;
        }
        if (which == Library::pluginWithoutSettings) fs::remove(f.settingsFile, ignored);
        bench.ResumeTiming();
    }

    if (which == Library::pluginWithSettings && contentOf(f.settingsFile) != kFullSettings) {
        bench.SkipWithError("the settings file present was rewritten");
    }
    if (which == Library::pluginWithoutSettings) {
        // Load once more, untimed, to see the step write the file.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) ::dlclose(handle);
        if (!fs::exists(f.settingsFile)) bench.SkipWithError("no settings file was written");
    }
    fs::remove(f.settingsFile, ignored);
}

BENCHMARK_CAPTURE(load, empty_library, Library::empty)
    ->Name("Load/empty_library")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(load, settings_file_present, Library::pluginWithSettings)
    ->Name("Load/plugin_settings_file_present")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(load, no_settings_file, Library::pluginWithoutSettings)
    ->Name("Load/plugin_no_settings_file")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
