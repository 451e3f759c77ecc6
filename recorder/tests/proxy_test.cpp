// The proxy driven in this process, in front of the real plugin: what it
// forwards, what it writes to its log when something is missing, and what
// the recording says when its writer falls behind.
#include "recorder/proxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "abi/slots.h"
#include "host/load/temp_folder.h"
#include "ini/profile_text.h"
#include "recording/reader.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A proxy that cannot record, or has nothing to forward to, still answers
// every call at once and says why in its log.
TEST(Proxy, WhatGoesWrongIsLoggedAndTheHostDrivesOn) {
    struct Case {
        const char* name;
        const char* ini;  // nullptr: no atsrec.ini at all; "/": a folder of that name
        bool forwards;    // the plugin's results come back
        const char* log;
    };
    const std::string plugin = DOORCTL_PLUGIN_FILE;
    const std::string partial = PARTIAL_PLUGIN_FILE;
    const std::string noPlugin = "Folder=recordings\n";
    const std::string missing = "Plugin=" + plugin + ".nosuch\n";
    const std::string few = "Plugin=" + partial + "\n";
    const std::string unwritable = "Plugin=" + plugin + "\nFolder=/proc/atsrec\n";
    const std::string typo = "Plugin=" + plugin + "\nMaxSizeMB=lots\nColour=red\n";
    // ソ表 in Shift_JIS: with no ANSI code page here, no path can be made of it.
    const std::string sjis = "[atsrec]\nPlugin=\x83\x5C\x95\x5C\\" + plugin + "\n";
    const std::string huge = "Plugin=" + plugin + "\n" + std::string(300 << 10, ';') + "\n";
    const Case cases[] = {
        {"no-ini", nullptr, false, "no atsrec.ini in .*every call does nothing"},
        {"ini-is-a-folder", "/", false,
         "^[-0-9: ]+UTC  .*atsrec.ini: is a directory, not a settings file; no plugin loaded, "
         "every call does nothing\n$"},
        {"ini-not-utf8", sjis.c_str(), false,
         "^[-0-9: ]+UTC  .*atsrec.ini:2: cannot read the settings file: byte 0x83 is not UTF-8, "
         "and the file starts with no byte-order mark; this system reads no ANSI code page: "
         "save the file as UTF-8; no plugin loaded, every call does nothing\n$"},
        {"ini-too-big", huge.c_str(), false,
         "^[-0-9: ]+UTC  .*atsrec.ini: is 300.[0-9] KB .[0-9]+ bytes.; a settings file may be at "
         "most 256.0 KB .262144 bytes.; no plugin loaded, every call does nothing\n$"},
        {"no-plugin-key", noPlugin.c_str(), false, "names no Plugin=: every call does nothing"},
        {"missing-plugin", missing.c_str(), false, "cannot load the plugin .*nosuch"},
        {"missing-exports", few.c_str(), false, "lacks Load, Dispose, SetVehicleSpec, Elapse"},
        {"unwritable-folder", unwritable.c_str(), true,
         "cannot create a recording in \"/proc/atsrec\".*the plugin runs unrecorded"},
        {"bad-keys", typo.c_str(), true,
         "MaxSizeMB takes 1 to 1048576, not \"lots\".*\n.*unknown key \"Colour\""},
    };
    for (const Case& c : cases) {
        const host::TempFolder folder(std::string("atsrec-test-") + c.name);
        const fs::path& dir = folder.path();
        if (c.ini && std::string(c.ini) == "/")
            fs::create_directory(dir / "atsrec.ini");
        else if (c.ini)
            std::ofstream(dir / "atsrec.ini") << c.ini;
        {
            rec::Proxy proxy(dir);
            EXPECT_EQ(proxy.getPluginVersion(), kPluginVersion) << c.name;
            proxy.load();
            proxy.call<CallId::SetVehicleSpec>(VehicleSpec{});
            proxy.call<CallId::Initialize>(0);
            proxy.call<CallId::SetReverser>(1);
            proxy.call<CallId::SetBrake>(4);
            std::int32_t panel[slot::kArraySize] = {}, sound[slot::kArraySize] = {};
            VehicleState vs{};
            vs.time = 16;
            const Handles h = proxy.elapse(vs, panel, sound);
            EXPECT_EQ(h.brake, c.forwards ? 4 : 0) << c.name;
            EXPECT_EQ(h.reverser, c.forwards ? 1 : 0) << c.name;
            EXPECT_EQ(panel[20], c.forwards ? 1 : 0) << c.name;
            proxy.dispose();
        }
        const std::string log = readText(dir / "atsrec.log");
        EXPECT_TRUE(std::regex_search(log, std::regex(c.log))) << c.name << ":\n" << log;
    }
}

// A stalled writer costs frames, never the host's time: the dropped ones
// are counted in the recording, and what was recorded plus what was dropped
// is every frame the host made.
TEST(Proxy, AStalledWriterDropsWholeFramesAndSaysHowMany) {
    const host::TempFolder folder("atsrec-test-stall");
    const fs::path& dir = folder.path();
    std::ofstream(dir / "atsrec.ini") << "Plugin=" << DOORCTL_PLUGIN_FILE << "\nBufferKB=64\n";
    rec::Proxy proxy(dir);
    std::int32_t panel[slot::kArraySize] = {}, sound[slot::kArraySize] = {};
    VehicleState vs{};
    proxy.call<CallId::Initialize>(0);
    proxy.holdWriter(200);
    // Far more frames than the ring holds while the writer is held, then
    // more once it has caught up again.
    constexpr int kFrames = 30000;
    for (int i = 0; i < kFrames; ++i) {
        vs.time += 16;
        if (i % 100 == 0) proxy.call<CallId::SetPower>(i % 5);
        proxy.elapse(vs, panel, sound);
        if (i == 20000) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    proxy.dispose();
    ASSERT_TRUE(proxy.waitForWriter(10'000'000));
    const rec::ReadResult r = rec::readRecordingFile(proxy.recordingFile());
    ASSERT_TRUE(r.recording) << r.error.text();
    const rec::Recording& g = *r.recording;
    EXPECT_FALSE(g.tail);
    ASSERT_TRUE(g.end);
    ASSERT_FALSE(g.gaps.empty());
    std::uint64_t dropped = 0;
    for (const rec::Gap& gap : g.gaps) dropped += gap.frames;
    EXPECT_EQ(g.frames.size() + dropped, static_cast<std::size_t>(kFrames));
    EXPECT_GT(g.frames.size(), 0u);
    // Frames after a gap carry their own times: the first one recorded after
    // it is later than the last one before it by the dropped frames' steps.
    const rec::Gap& first = g.gaps.front();
    ASSERT_GT(first.beforeFrame, 0u);
    ASSERT_LT(first.beforeFrame, g.frames.size());
    {
        EXPECT_EQ(
            g.frames[first.beforeFrame].state.time - g.frames[first.beforeFrame - 1].state.time,
            static_cast<std::int32_t>(16 * (first.frames + 1)));
    }
    EXPECT_NE(readText(dir / "atsrec.log").find("the recording fell behind"), std::string::npos);
}

// Dispose with the writer held (as a stalled disk holds it) returns within
// the frame's budget and leaves the rest to the writer, which, once the disk
// answers again, writes every frame and the end. Wall time on a shared
// machine can lose the thread for a while: the fastest of three drives
// counts (a Dispose that waited for the writer would be slow in all three).
// Dispose returns within 2 ms, the writer held for 500. Under AddressSanitizer
// every call is slower: there the test shows that Dispose does not wait for
// the writer, and the native build holds the 2 ms.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kDisposeLimitUs = 50'000;
#else
constexpr double kDisposeLimitUs = 2'000;
#endif

TEST(Proxy, DisposeDoesNotWaitForAStalledWriter) {
    using Clock = std::chrono::steady_clock;
    constexpr int kFrames = 3000;
    std::vector<double> tookUs;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const host::TempFolder folder("atsrec-test-dispose");
        const fs::path& dir = folder.path();
        std::ofstream(dir / "atsrec.ini") << "Plugin=" << DOORCTL_PLUGIN_FILE << "\n";
        rec::Proxy proxy(dir);
        std::int32_t panel[slot::kArraySize] = {}, sound[slot::kArraySize] = {};
        VehicleState vs{};
        proxy.load();
        proxy.call<CallId::Initialize>(0);
        proxy.holdWriter(500);
        for (int i = 0; i < kFrames; ++i) {
            vs.time += 16;
            proxy.elapse(vs, panel, sound);
        }
        const auto t0 = Clock::now();
        proxy.dispose();
        tookUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        EXPECT_FALSE(proxy.waitForWriter(0)) << "the writer was held, it cannot have ended";
        ASSERT_TRUE(proxy.waitForWriter(10'000'000));
        const rec::ReadResult r = rec::readRecordingFile(proxy.recordingFile());
        ASSERT_TRUE(r.recording) << r.error.text();
        EXPECT_FALSE(r.recording->tail);
        ASSERT_TRUE(r.recording->end);
        EXPECT_EQ(r.recording->end->reason, rec::EndReason::disposed);
        EXPECT_EQ(r.recording->frames.size(), static_cast<std::size_t>(kFrames));
        EXPECT_TRUE(
            std::regex_search(readText(dir / "atsrec.log"),
                              std::regex("recording ended .Dispose.: 3000 frames, .* "
                                         "bytes, written [0-9]+ ms after the host went on")));
        if (tookUs.back() < kDisposeLimitUs) break;
    }
    EXPECT_LT(*std::min_element(tookUs.begin(), tookUs.end()), kDisposeLimitUs)
        << "Dispose took " << tookUs[0] << " us, then " << tookUs.back() << " us";
}

// A host that loads the proxy again after Dispose, while the library stayed
// in memory (it does once a writer has run): a second drive, a second
// recording, each whole.
TEST(Proxy, ALoadAfterDisposeStartsANewRecording) {
    const host::TempFolder folder("atsrec-test-reload");
    const fs::path& dir = folder.path();
    std::ofstream(dir / "atsrec.ini") << "Plugin=" << DOORCTL_PLUGIN_FILE << "\n";
    rec::Proxy proxy(dir);
    std::int32_t panel[slot::kArraySize] = {}, sound[slot::kArraySize] = {};
    std::vector<fs::path> files;
    for (int drive = 0; drive < 2; ++drive) {
        proxy.load();
        proxy.call<CallId::Initialize>(0);
        proxy.call<CallId::SetBrake>(4 + drive);
        VehicleState vs{};
        Handles h{};
        for (int i = 0; i < 100 + drive; ++i) {
            vs.time += 16;
            h = proxy.elapse(vs, panel, sound);
        }
        EXPECT_EQ(h.brake, 4 + drive) << "drive " << drive;
        proxy.dispose();
        ASSERT_TRUE(proxy.waitForWriter(10'000'000));
        files.push_back(proxy.recordingFile());
    }
    ASSERT_NE(files[0], files[1]);
    for (int drive = 0; drive < 2; ++drive) {
        const rec::ReadResult r = rec::readRecordingFile(files[drive]);
        ASSERT_TRUE(r.recording) << r.error.text();
        EXPECT_TRUE(r.recording->end) << "drive " << drive;
        EXPECT_EQ(r.recording->frames.size(), static_cast<std::size_t>(100 + drive));
    }
}

// A captured file larger than the plugin reads is kept as far as the
// plugin's limit and one byte past it, which the plugin refuses as it
// refuses the whole: the header stays within its block's bounds, so the
// recording reads back, and the log says what was cut.
TEST(Proxy, ACapturedFileAboveThePluginsLimitKeepsTheRecordingReadable) {
    const host::TempFolder folder("atsrec-test-big-capture");
    const fs::path& dir = folder.path();
    const fs::path big = dir / "big.ini";
    const std::size_t size = std::size_t{17} << 20;  // above a block's 16 MiB on its own
    {
        std::ofstream out(big, std::ios::binary);
        out << "[Panel]\nSlots=300\n" << std::string(size - 18, ';');
    }
    std::ofstream(dir / "atsrec.ini")
        << "Plugin=" << DOORCTL_PLUGIN_FILE << "\nCapture=" << big.string() << "\n";
    rec::Proxy proxy(dir);
    std::int32_t panel[slot::kArraySize] = {}, sound[slot::kArraySize] = {};
    proxy.load();
    proxy.call<CallId::Initialize>(0);
    VehicleState vs{};
    for (int i = 0; i < 10; ++i) {
        vs.time += 16;
        proxy.elapse(vs, panel, sound);
    }
    proxy.dispose();
    ASSERT_TRUE(proxy.waitForWriter(10'000'000));
    const rec::ReadResult r = rec::readRecordingFile(proxy.recordingFile());
    ASSERT_TRUE(r.recording) << r.error.text();
    ASSERT_EQ(r.recording->header.files.size(), 1u);
    const rec::CapturedFile& f = r.recording->header.files[0];
    EXPECT_TRUE(f.present);
    EXPECT_EQ(f.bytes.size(), ini::kMaxFileBytes + 1);
    EXPECT_EQ(f.bytes.substr(0, 18), "[Panel]\nSlots=300\n");
    EXPECT_EQ(r.recording->frames.size(), 10u);
    // The plugin reads no key of it, and neither does the proxy for its slots.
    EXPECT_EQ(r.recording->header.panelSlots, slot::kMinPanelSize);
    EXPECT_NE(readText(dir / "atsrec.log")
                  .find("big.ini\" is " + std::to_string(size) +
                        " bytes, more than the plugin reads (262144): its first 262145 are "
                        "captured, which the plugin refuses as it refuses the whole file"),
              std::string::npos)
        << readText(dir / "atsrec.log");
}

// The proxy reads only as many slots as the host's arrays hold: the least
// the interface promises, more only where the plugin's settings declare it or
// atsrec.ini states it. The arrays are of exactly that size, on the heap, so
// that a read past them is a fault ASan reports; the recording holds every
// slot the plugin wrote within them.
TEST(Proxy, ReadsOnlyTheArraysTheHostIsKnownToGive) {
    const fs::path pluginFile = DOORCTL_PLUGIN_FILE;
    const std::string pluginName = "doorctl" + pluginFile.extension().string();
    const struct {
        const char* name;
        const char* settings;  // the plugin's own file; nullptr: none, it writes one
        const char* atsrec;    // more lines of atsrec.ini
        int panel, sound;
        int movingAt, delayedAt;  // where the plugin writes those meanings
    } cases[] = {
        {"least", nullptr, "", slot::kMinPanelSize, slot::kMinSoundSize, slot::kMoving,
         slot::kDelayed},
        {"past-undeclared", "[Panel]\nMoving=239\n[Sound]\nDelayed=161\n", "", slot::kMinPanelSize,
         slot::kMinSoundSize, slot::kMoving, slot::kDelayed},
        {"declared", "[Panel]\nSlots=256\nMoving=255\n[Sound]\nSlots=183\nDelayed=182\n", "", 256,
         183, 255, 182},
        {"stated", nullptr, "PanelSlots=240\n", 240, slot::kMinSoundSize, slot::kMoving,
         slot::kDelayed},
    };
    for (const auto& c : cases) {
        const host::TempFolder folder(std::string("atsrec-test-arrays-") + c.name);
        const fs::path& dir = folder.path();
        fs::copy_file(pluginFile, dir / pluginName);
        if (c.settings != nullptr) std::ofstream(dir / "doorctl.ini") << c.settings;
        std::ofstream(dir / "atsrec.ini") << "Plugin=" << pluginName << "\n" << c.atsrec;
        std::vector<std::int32_t> panel(static_cast<std::size_t>(c.panel));
        std::vector<std::int32_t> sound(static_cast<std::size_t>(c.sound));
        fs::path file;
        {
            rec::Proxy proxy(dir);
            proxy.load();
            proxy.call<CallId::SetVehicleSpec>(VehicleSpec{});
            proxy.call<CallId::Initialize>(0);
            VehicleState vs{};
            for (int i = 0; i < 300; ++i) {
                vs.time += 16;
                vs.speed = i > 100 ? 30.0f : 0.0f;  // the moving lamp lights
                proxy.elapse(vs, panel.data(), sound.data());
            }
            proxy.dispose();
            ASSERT_TRUE(proxy.waitForWriter(10'000'000)) << c.name;
            file = proxy.recordingFile();
        }
        EXPECT_EQ(panel[static_cast<std::size_t>(c.movingAt)], 1) << c.name;
        const rec::ReadResult r = rec::readRecordingFile(file);
        ASSERT_TRUE(r.recording) << c.name << ": " << r.error.text();
        EXPECT_EQ(r.recording->header.panelSlots, c.panel) << c.name;
        EXPECT_EQ(r.recording->header.soundSlots, c.sound) << c.name;
        EXPECT_EQ(r.recording->frames.size(), 300u) << c.name;
        bool movingRecorded = false;
        for (const rec::SlotChange& change : r.recording->changes)
            movingRecorded = movingRecorded ||
                             (change.key == rec::slotKey(false, c.movingAt) && change.value == 1);
        EXPECT_TRUE(movingRecorded) << c.name << ": the moving lamp at panel " << c.movingAt;
    }
}

}  // namespace
