// The recording proxy: the library a host loads in place of a plugin. At the
// host's first call it reads atsrec.ini beside itself, captures the files
// the plugin will read, loads the real plugin and starts the writer; from
// then on every call goes to the plugin unchanged, with the host's own
// arguments and arrays, and a copy goes into the ring for the writer. The
// host's thread never waits for the disk and allocates nothing per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "abi/calls.h"
#include "recorder/config.h"
#include "recorder/log.h"
#include "recorder/platform.h"
#include "recorder/ring.h"
#include "recording/format.h"

namespace rec {

class Writer;

// What the host's thread shares with the writer: on the heap, so that a
// writer still finishing when the proxy has gone on (or gone) keeps it.
struct Channel;

class Proxy {
public:
    // `folder` is where atsrec.ini, atsrec.log and, by default, the
    // recordings are: the proxy's own folder.
    explicit Proxy(std::filesystem::path folder);
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;
    ~Proxy();

    void load();
    void dispose();
    std::int32_t getPluginVersion();
    Handles elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound);
    // Every other call: its arguments, as their words, are recorded, then
    // made on the plugin.
    template <CallId id, class... A>
    void call(A... args) {
        static_assert(
            std::is_same_v<std::tuple<A...>, typename calls::Export<id>::Shape::Arguments>,
            "the export's own arguments");
        std::int32_t words[kMaxEventWords] = {};
        [[maybe_unused]] auto* at = reinterpret_cast<unsigned char*>(words);
        ((std::memcpy(at, &args, sizeof args), at += sizeof args), ...);
        forward(id, words);
    }

    // For tests and benchmarks.
    const std::filesystem::path& recordingFile() const { return recordingFile_; }
    bool recording() const;
    void holdWriter(int ms);
    // Ends the recording now, as Dispose does: hands what is left to the
    // writer and returns within kFinishWaitUs, whatever the disk does.
    void finish(EndReason reason);
    // Waits up to `us` for the writer to have written the end; true when it has.
    bool waitForWriter(std::uint64_t us) { return thread_.wait(us); }

    // A crash in the plugin (or anywhere in the host's process): what the
    // ring holds is written with an end that says in which call and at what
    // time of the drive, then the crash goes on to the host. Called from the
    // crash handler: waits at most kCrashWaitMs for the writer.
    void crashed(std::uint32_t code);
    static constexpr int kCrashWaitMs = 2000;

    // How long Dispose waits for the writer to finish, so that a host that
    // ends its process right after it still has the whole recording when
    // the disk keeps up; a stalled writer is left to finish on its own.
    static constexpr std::uint64_t kFinishWaitUs = 1000;
    // How long the proxy, destroyed at the end of the process, waits.
    static constexpr std::uint64_t kExitWaitUs = 500000;

private:
    void start();
    void startUp();
    void restart();
    bool live() const;
    // Why loading `plugin` would lead back to this proxy, or nothing.
    std::string loopThrough(const std::filesystem::path& plugin) const;
    bool openRecording(const Header& header);
    bool reserve(std::size_t size);
    void forward(CallId e, const std::int32_t* words);
    void record(CallId e, const std::int32_t* words);

    std::filesystem::path folder_;
    Log log_;
    bool started_ = false;
    bool finished_ = false;
    void* library_ = nullptr;
    ExportTable api_;  // the real plugin's entry points
    Config config_;
    std::filesystem::path recordingFile_;
    Channel* channel_ = nullptr;    // owned, while recording
    Channel* finishing_ = nullptr;  // owned, once finish() left it to a writer still at work
    sys::Thread thread_;

    // The host's thread only.
    std::vector<std::int32_t> panelModel_, soundModel_;  // the arrays as last recorded
    std::vector<std::uint8_t> scratch_;                  // one frame record
    std::size_t maxFrameRecord_ = 0;
    // Where the host's thread is, for a crash: the call the plugin is in
    // (kNoCall between calls) and the time of the last frame.
    std::atomic<int> inCall_{kNoCall};
    std::atomic<std::int32_t> lastTime_{0};
    bool dropping_ = false;
    std::uint64_t droppedFrames_ = 0, droppedCalls_ = 0;
};

// The proxy of this library, made at the host's first call.
Proxy& theProxy();

}  // namespace rec
