// The recording format: what a file of recorded calls looks like on disk.
// docs/recording.md describes it byte by byte; this header is the one place
// its numbers live. A file is a fixed preamble followed by blocks, each with
// its length and a CRC-32, so that a torn or damaged tail is found and every
// block before it stays readable. New block types and event tags may be
// added; existing ones never change meaning (a change that would is a new
// format version).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "abi/calls.h"
#include "abi/records.h"
#include "abi/slots.h"

namespace rec {

// "ATSREC" then CR LF, so that a text-mode copy that mangles line ends is
// caught at the first bytes.
inline constexpr std::array<std::uint8_t, 8> kMagic = {'A', 'T', 'S', 'R', 'E', 'C', '\r', '\n'};
inline constexpr std::uint16_t kFormatVersion = 1;
// What the proxy's log line says once the writer has written a recording's
// end: a desk tool that waits for the end waits for this line too, since the
// writer logs it just after the end reaches the file.
inline constexpr std::string_view kEndedLogLine = "recording ended (";
// The whole line, in English; the recorder writes it through the catalogue,
// and a reader waiting for it looks for its translation's start too.
inline constexpr std::string_view kEndedLogText =
    "recording ended (%s): %d frames, %d calls, %d bytes%s";
// Magic, u16 version, u16 reserved (0).
inline constexpr std::size_t kPreambleSize = 12;
// A block: u32 payload length, u8 type, the payload, u32 CRC-32 of type and
// payload. Anything longer than this is taken as damage, not as a block.
inline constexpr std::size_t kBlockOverhead = 9;
inline constexpr std::uint32_t kMaxBlockPayload = 16u << 20;

enum class BlockType : std::uint8_t {
    header = 1,  // first block, exactly once
    events = 2,  // calls and frames, each encoded against the one before
    end = 3,     // the recording was closed on purpose, and why
};

// Event tags inside an events block.
// 0..15: a call of that export, in the order of DOORCTL_FOR_EACH_EXPORT,
// except 5 (Elapse), which is written as a frame tag.
inline constexpr std::uint8_t kTagElapseIndex = 5;
inline constexpr std::uint8_t kTagGap = 0x40;
inline constexpr std::uint8_t kTagFrame = 0x80;  // low bits: the frame flags below
namespace frame_flag {
inline constexpr std::uint8_t timeStep = 1 << 0;    // step differs from the previous step
inline constexpr std::uint8_t speed = 1 << 1;       // speed differs (4 raw bytes)
inline constexpr std::uint8_t hostWords = 1 << 2;   // a host-only word differs
inline constexpr std::uint8_t handles = 1 << 3;     // a handle differs
inline constexpr std::uint8_t changes = 1 << 4;     // the plugin changed slots
inline constexpr std::uint8_t hostWrites = 1 << 5;  // the host changed slots before the call
inline constexpr std::uint8_t all = 0x3f;
}  // namespace frame_flag

// The events' call tags are the interface's call numbers. Stored recordings
// hold them, so each keeps its number for good.
static_assert(kExportCount == 16);
static_assert(
    static_cast<int>(CallId::Load) == 0 && static_cast<int>(CallId::Dispose) == 1 &&
        static_cast<int>(CallId::GetPluginVersion) == 2 &&
        static_cast<int>(CallId::SetVehicleSpec) == 3 &&
        static_cast<int>(CallId::Initialize) == 4 && static_cast<int>(CallId::Elapse) == 5 &&
        static_cast<int>(CallId::SetPower) == 6 && static_cast<int>(CallId::SetBrake) == 7 &&
        static_cast<int>(CallId::SetReverser) == 8 && static_cast<int>(CallId::KeyDown) == 9 &&
        static_cast<int>(CallId::KeyUp) == 10 && static_cast<int>(CallId::HornBlow) == 11 &&
        static_cast<int>(CallId::DoorOpen) == 12 && static_cast<int>(CallId::DoorClose) == 13 &&
        static_cast<int>(CallId::SetSignal) == 14 && static_cast<int>(CallId::SetBeaconData) == 15,
    "a stored call tag keeps its number");
static_assert(static_cast<int>(CallId::Elapse) == kTagElapseIndex);

// The int32 words a call event carries: the call's argument words (a record
// as its words), then its answer, if it has one (GetPluginVersion's version).
// The frame is not a call event.
constexpr int eventWords(CallId call) {
    const calls::Shape s = calls::shape(call);
    return s.flat ? s.words + (s.answers ? 1 : 0) : 0;
}
inline constexpr int kMaxEventWords = [] {
    int most = 0;
    for (int i = 0; i < kExportCount; ++i) {
        const int n = eventWords(static_cast<CallId>(i));
        most = n > most ? n : most;
    }
    return most;
}();
// Stored files were written with these counts.
static_assert(eventWords(CallId::SetVehicleSpec) == 5 && eventWords(CallId::SetBeaconData) == 4 &&
                  eventWords(CallId::GetPluginVersion) == 1 && eventWords(CallId::KeyDown) == 1 &&
                  eventWords(CallId::Load) == 0 && eventWords(CallId::DoorOpen) == 0,
              "a stored call event keeps its words");

// Why a recording was closed.
enum class EndReason : std::uint8_t {
    disposed = 0,   // the host called Dispose
    sizeLimit = 1,  // the file reached its size limit
    unloaded = 2,   // the library was unloaded without Dispose
    crashed = 3,    // the plugin crashed: the end says where
};

// Where a recording ended by a crash, after the end's note.
inline constexpr std::uint8_t kNoCall = 255;
struct Crash {
    std::uint8_t call = kNoCall;  // the call the plugin crashed in (its tag), or kNoCall
    // The drive's time in ms: the frame's when it crashed in Elapse, else
    // the last frame's (0 before the first).
    std::int32_t time = 0;
    std::uint32_t code = 0;  // the signal's number natively, the exception's code on Windows
};

// A slot in the host's arrays: panel slots are even keys, sound slots odd.
constexpr std::uint32_t slotKey(bool sound, int slot) {
    return static_cast<std::uint32_t>(slot) * 2 + (sound ? 1 : 0);
}

struct CapturedFile {
    enum class Place : std::uint8_t {
        pluginSettings = 0,  // the plugin's own settings file, beside it and named after it
        currentDir = 1,      // relative to the host's current directory
    };
    Place place = Place::currentDir;
    std::string name;  // as the proxy looked for it
    bool present = false;
    std::string bytes;
};

struct Header {
    std::string proxyVersion;
    std::string architecture;  // "x64", "x86", or the native build's
    std::string pluginName;    // file name only
    std::uint64_t pluginSize = 0;
    std::uint64_t pluginHash = 0;  // FNV-1a, 64 bits, of the file's bytes
    std::int64_t startUnixMs = 0;
    std::uint16_t panelSlots = slot::kArraySize;
    std::uint16_t soundSlots = slot::kArraySize;
    std::vector<CapturedFile> files;
};

// FNV-1a 64 over bytes, continuing from `hash`.
inline constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = kFnvOffset);

}  // namespace rec
