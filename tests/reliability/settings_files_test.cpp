// The settings file where the file system gets in the way, on POSIX systems:
// a folder that takes no writes (even for root), the plugin loaded from a
// path with non-ASCII characters, and a save cut off part-way.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "abi/exports.h"
#include "abi/slots.h"
#include "host/load/plugin.h"
#include "platform/profile.h"
#include "platform/temporary_name.h"
#include "reliability_fixture.h"
#include "tests/saved_file.h"

namespace {

namespace fs = std::filesystem;

// Every write of file data fails while this lives, even for root (whom
// permissions do not stop): the file size limit is 0 and the signal that
// would end the process is ignored, so write() reports the failure instead.
class WritesFail {
public:
    WritesFail() {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~WritesFail() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, previous_);
    }
    WritesFail(const WritesFail&) = delete;
    WritesFail& operator=(const WritesFail&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir) : old_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~WorkingDirectory() { fs::current_path(old_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path old_;
};

// A copy of the built plugin, loaded from its own folder as a host loads it:
// its entry runs the settings step for that folder, in its own copy of the
// settings and run state.
host::LoadResult load(const std::string& path) { return host::loadPlugin(path); }

const std::string kDefaultsFile = saved_file::text();

using SettingsFiles = Reliability;

TEST_F(SettingsFiles, AFolderThatTakesNoWritesLeavesTheValuesInEffectAndTheNextLoadTriesAgain) {
    const TempDir root;
    const std::string host = root / "host";
    const std::string folder = root / "plugins";
    fs::create_directory(host);
    fs::create_directory(folder);
    writeFile(host + "/ATS.ini", "[Key]\nDoorL=A1\n[DATA]\nDIR=0\n");
    const std::string plugin = folder + "/doorctl.so";
    fs::copy_file(DOORCTL_PLUGIN_PATH, plugin);
    const WorkingDirectory cwd(host);

    {
        ::chmod(folder.c_str(), 0555);  // enough for a normal user
        std::optional<host::LoadResult> lib;
        {
            const WritesFail noWrites;  // and for root
            lib.emplace(load(plugin));
        }
        ::chmod(folder.c_str(), 0755);
        ASSERT_TRUE(lib->plugin) << lib->error;
        EXPECT_EQ(entries(folder), std::vector<std::string>{"doorctl.so"})
            << "no file, not even a partial one";

        // The values from ./ATS.ini are in effect all the same: DoorL=A1 releases
        // the left side, and with DIR=0 traction is not cut while released.
        const host::PluginApi& api = lib->plugin->api();
        const auto initialize = api.Initialize;
        const auto setPower = api.SetPower;
        const auto keyDown = api.KeyDown;
        const auto elapse = api.Elapse;
        std::array<std::int32_t, slot::kMinPanelSize> panel{};
        std::array<std::int32_t, slot::kMinSoundSize> sound{};
        VehicleState state{};
        initialize(0);
        setPower(4);
        state.time = 1000;
        elapse(state, panel.data(), sound.data());
        keyDown(1);  // A1
        state.time = 1100;
        elapse(state, panel.data(), sound.data());
        EXPECT_EQ(panel[201], 1) << "left side released by A1";
        state.time = 1200;
        EXPECT_EQ(elapse(state, panel.data(), sound.data()).power, 4);
    }

    // The next load, with the folder writable again, writes the file.
    const host::LoadResult again = load(plugin);
    ASSERT_TRUE(again.plugin) << again.error;
    EXPECT_EQ(readFile(folder + "/doorctl.ini"), saved_file::text({{"DIR", "0"}, {"DoorL", "A1"}}));
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"doorctl.ini", "doorctl.so"}));
}

TEST_F(SettingsFiles, AFailedSaveInProcessKeepsTheValuesAndAnyOldFile) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    writeFile(path, "; mine\n[DATA]\nclosetime=600\n");
    Settings& s = settings();
    ASSERT_TRUE(s.tryLoad(path));
    s.DoorL = "B2";
    {
        const WritesFail noWrites;
        s.transfer(path, Direction::save);
    }
    EXPECT_EQ(s.closetime, 600);
    EXPECT_EQ(s.DoorL, "B2");
    EXPECT_EQ(readFile(path), "; mine\n[DATA]\nclosetime=600\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doorctl.ini"})
        << "temporary files left";
    s.transfer(path, Direction::save);
    // The saved keys join the one already there, with the file's line ends.
    EXPECT_EQ(readFile(path),
              "; mine\n" + saved_file::text({{"closetime", "600"}, {"DoorL", "B2"}}, "\n"));
}

TEST_F(SettingsFiles, APathWithNonAsciiCharactersWorksLikeAnyOther) {
    const TempDir root;
    const std::string folder =
        root / "Z\xC3\xBCrich Hbf \xE3\x83\x89\xE3\x82\xA2";  // Zürich Hbf ドア
    fs::create_directory(folder);
    const std::string plugin = folder + "/doorctl.so";
    fs::copy_file(DOORCTL_PLUGIN_PATH, plugin);
    const WorkingDirectory cwd(root.path());
    {
        const host::LoadResult lib = load(plugin);
        ASSERT_TRUE(lib.plugin) << lib.error;
    }
    EXPECT_EQ(readFile(folder + "/doorctl.ini"), kDefaultsFile);

    const std::string path = folder + "/\xC3\xA9t\xC3\xA9.ini";
    profile::writeText(path, "Key", "DoorL", "A1");
    EXPECT_TRUE(profile::exists(path));
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "A1");
    ASSERT_TRUE(settings().tryLoad(path));
    EXPECT_EQ(settings().DoorL, "A1");
    EXPECT_EQ(settings().lastPath, path);
}

// Loads the plugin and presses D, the default left release key: 0 when the
// left side is released then, 1 when not, 2 when the load failed.
int releaseLeftWithTheDefaultKey(const std::string& plugin) {
    const host::LoadResult lib = load(plugin);
    if (!lib.plugin) return 2;
    const host::PluginApi& api = lib.plugin->api();
    std::array<std::int32_t, slot::kMinPanelSize> panel{};
    std::array<std::int32_t, slot::kMinSoundSize> sound{};
    VehicleState state{};
    api.Initialize(0);
    state.time = 1000;
    api.Elapse(state, panel.data(), sound.data());
    api.KeyDown(7);  // D
    state.time = 1100;
    api.Elapse(state, panel.data(), sound.data());
    return panel[201] == 1 ? 0 : 1;
}

// The plugin as a host loads it, with a FIFO as its own settings file and
// as ./ATS.ini, and then with a device and an oversized file: the load
// returns at once on the defaults and leaves each as it was.
TEST_F(SettingsFiles, SpecialAndOversizedFilesAtLoadAreLeftAloneAndTheDefaultsHold) {
    const TempDir root;
    const std::string host = root / "host";
    const std::string folder = root / "plugins";
    fs::create_directory(host);
    fs::create_directory(folder);
    const std::string plugin = folder + "/doorctl.so";
    fs::copy_file(DOORCTL_PLUGIN_PATH, plugin);
    const std::string own = folder + "/doorctl.ini";
    const WorkingDirectory cwd(host);
    ASSERT_EQ(::mkfifo(own.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((host + "/ATS.ini").c_str(), 0644), 0);
    // In a child that an alarm ends, so a load that blocks fails the test.
    const auto loadsOnTheDefaults = [&] {
        EXPECT_EXIT(
            {
                ::alarm(10);
                ::_exit(releaseLeftWithTheDefaultKey(plugin));
            },
            ::testing::ExitedWithCode(0), "");
    };
    loadsOnTheDefaults();
    EXPECT_TRUE(fs::is_fifo(own));
    EXPECT_TRUE(fs::is_fifo(host + "/ATS.ini"));
    fs::remove(own);
    fs::create_symlink("/dev/zero", own);
    loadsOnTheDefaults();
    EXPECT_EQ(fs::read_symlink(own), "/dev/zero");
    fs::remove(own);
    writeFile(own, "[Key]\nDoorL=A1\n");
    fs::resize_file(own, profile::kMaxFileBytes + 1);
    loadsOnTheDefaults();
    EXPECT_EQ(fs::file_size(own), profile::kMaxFileBytes + 1);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"doorctl.ini", "doorctl.so"}));
}

std::string bigSettingsFile(char fill) {
    // 200 KB, under the size limit: a save takes many writes.
    return "[DATA]\nclosetime=600\n;" + std::string(200 << 10, fill) + "\n[Key]\nDoorL=A1\n";
}

TEST_F(SettingsFiles, ASaveCutOffInTheMiddleOfWritingLeavesTheOldFileWhole) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    const std::string old = bigSettingsFile('o');
    writeFile(path, old);
    // The process dies inside write(): the file size limit is reached with
    // the signal at its default action.
    EXPECT_EXIT(
        {
            rlimit small{};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 100 << 10;
            ::setrlimit(RLIMIT_FSIZE, &small);
            ::signal(SIGXFSZ, SIG_DFL);
            profile::writeText(path, "Key", "DoorR", "A2");
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_TRUE(readFile(path) == old) << "old file damaged";
    settings().setDefaults();
    ASSERT_TRUE(settings().tryLoad(path));
    EXPECT_EQ(settings().closetime, 600);
    EXPECT_EQ(settings().DoorL, "A1");
    EXPECT_EQ(settings().DoorR, "F");
}

TEST_F(SettingsFiles, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOneNeverAMix) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    const std::string a = bigSettingsFile('a');
    writeFile(path, a);
    std::string b = a;
    b.replace(b.find("DoorL=A1"), 8, "DoorL=B2");
    std::mt19937 rng(12345);
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Flip the one key back and forth until killed.
            for (int i = 0;; ++i)
                profile::writeText(path, "Key", "DoorL", i % 2 == 0 ? "B2" : "A1");
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, 30000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = readFile(path);
        ASSERT_TRUE(now == a || now == b)
            << "round " << round << ": a mix of " << now.size() << " bytes";
        // Litter from a save cut short (its temporary file) is allowed, never
        // in place of the settings file, and the next load removes it.
        if (entries(dir.path()).size() > 1) ++cutShort;
        profile::removeLeftovers(path);
        ASSERT_EQ(entries(dir.path()), std::vector<std::string>{"doorctl.ini"});
    }
    std::printf("saves cut short, leaving a temporary file: %d of 12\n", cutShort);
}

// The load-time step of a plugin at `library`, as a host's load runs it, in
// a process of its own, with `closetime` in effect before the step.
void startUpIn(const std::string& library, std::int32_t closetime) {
    Settings s{""};
    s.closetime = closetime;
    settingsStartUpFrom(s, library);
}

std::string defaultsWithClosetime(std::int32_t closetime) {
    return saved_file::text({{"closetime", std::to_string(closetime)}});
}

TEST_F(SettingsFiles, ALoadKilledWhileWritingTheFileLeavesNoFileAndTheNextLoadCleansUp) {
    const TempDir dir;
    const std::string library = dir / "doorctl.so";
    const std::string path = dir / "doorctl.ini";
    // Killed inside write(): the file size limit, with its signal at the
    // default action, is reached by the temporary file's first byte.
    EXPECT_EXIT(
        {
            rlimit none{};
            ::getrlimit(RLIMIT_FSIZE, &none);
            none.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &none);
            ::signal(SIGXFSZ, SIG_DFL);
            startUpIn(library, 5000);
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    const std::vector<std::string> left = entries(dir.path());
    ASSERT_EQ(left.size(), 1u) << "no settings file, one temporary file";
    EXPECT_TRUE(profile::temporary_name::isTemporaryOf("doorctl.ini", left.front(), false))
        << left.front();
    // The next load removes it and writes the file whole.
    startUpIn(library, 5000);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doorctl.ini"});
    EXPECT_EQ(readFile(path), defaultsWithClosetime(5000));
}

TEST_F(SettingsFiles, LoadsKilledAtRandomMomentsLeaveNoFileOrAWholeOne) {
    const TempDir dir;
    const std::string library = dir / "doorctl.so";
    const std::string path = dir / "doorctl.ini";
    std::mt19937 rng(54321);
    int whole = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A first load over and over, until killed.
            for (;;) {
                ::unlink(path.c_str());
                startUpIn(library, 5000);
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, 30000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (fs::exists(path)) {
            ASSERT_EQ(readFile(path), defaultsWithClosetime(5000)) << "round " << round;
            ++whole;
        }
        for (const std::string& name : entries(dir.path())) {
            ASSERT_TRUE(name == "doorctl.ini" ||
                        profile::temporary_name::isTemporaryOf("doorctl.ini", name, false))
                << name;
        }
        startUpIn(library, 5000);
        ASSERT_EQ(entries(dir.path()), std::vector<std::string>{"doorctl.ini"});
        ASSERT_EQ(readFile(path), defaultsWithClosetime(5000));
    }
    std::printf("kills that left a whole file: %d of 12, the others none\n", whole);
}

TEST_F(SettingsFiles, TwoHundredRacingFirstLoadsLeaveOneWholeFileAndNothingElse) {
    const TempDir dir;
    const std::string library = dir / "doorctl.so";
    const std::string path = dir / "doorctl.ini";
    constexpr int kLoads = 200;
    // Every child waits at the pipe until all have started, then loads.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kLoads; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char byte = 0;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            startUpIn(library, 1000 + i);  // each writes a file of its own
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // all go
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doorctl.ini"});
    const std::string file = readFile(path);
    bool one = false;
    for (int i = 0; i < kLoads && !one; ++i) one = file == defaultsWithClosetime(1000 + i);
    EXPECT_TRUE(one) << "not one load's whole file:\n" << file;
}

}  // namespace
