// The recording proxy: the library a host loads in place of a plugin. At the
// host's first call it reads atsrec.ini beside itself, captures the files
// the plugin will read, loads the real plugin and starts the writer; from
// then on every call goes to the plugin unchanged, with the host's own
// arguments and arrays, and a copy goes into the ring for the writer. The
// host's thread never waits for the disk and allocates nothing per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "abi/exports.h"
#include "recorder/config.h"
#include "recorder/format/format.h"
#include "recorder/log.h"
#include "recorder/platform.h"
#include "recorder/ring.h"

namespace rec {

class Writer;

struct RealApi {
#define REC_API_MEMBER(name) decltype(&::name) name = nullptr;
    DOORCTL_FOR_EACH_EXPORT(REC_API_MEMBER)
#undef REC_API_MEMBER
};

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
    void setVehicleSpec(VehicleSpec spec);
    Handles elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound);
    void setBeaconData(BeaconData beacon);
    // The calls with one int32 argument, and those with none.
    void call(Export e, std::int32_t argument);

    // For tests and benchmarks.
    const std::filesystem::path& recordingFile() const { return recordingFile_; }
    bool recording() const { return recording_.load(); }
    void holdWriter(int ms);
    // Ends the recording now, as Dispose does.
    void finish(EndReason reason);

private:
    void start();
    void startUp();
    // Why loading `plugin` would lead back to this proxy, or nothing.
    std::string loopThrough(const std::filesystem::path& plugin) const;
    bool openRecording(const Header& header);
    bool reserve(std::size_t size);
    void record(Export e, const std::int32_t* args, int count);

    std::filesystem::path folder_;
    Log log_;
    bool started_ = false;
    bool finished_ = false;
    void* library_ = nullptr;
    RealApi api_;
    Config config_;
    std::filesystem::path recordingFile_;
    os::AppendFile file_;
    std::unique_ptr<Ring> ring_;
    std::unique_ptr<Writer> writer_;
    os::Thread thread_;
    std::atomic<bool> recording_{false};

    // The host's thread only.
    std::vector<std::int32_t> panelModel_, soundModel_;  // the arrays as last recorded
    std::vector<std::uint8_t> scratch_;                  // one frame record
    std::size_t maxFrameRecord_ = 0;
    bool dropping_ = false;
    std::uint64_t droppedFrames_ = 0, droppedCalls_ = 0;
};

// The proxy of this library, made at the host's first call.
Proxy& theProxy();

}  // namespace rec
