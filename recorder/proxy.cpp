#include "recorder/proxy.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "ini/ini.h"
#include "ini/profile_text.h"
#include "os/clock.h"
#include "os/library.h"
#include "os/ui_language.h"
#include "os/utf8_path.h"
#include "po/messages.h"
#include "recorder/ring_record.h"
#include "recorder/writer.h"
#include "recording/encoder.h"
#include "settings/slot_map_files.h"

#ifndef ATSREC_VERSION
#define ATSREC_VERSION "0"
#endif

namespace rec {
namespace {

// The bytes of a file the proxy looks at but does not read as text (the
// plugin, for its hash and to tell a proxy; the files it captures), or
// false. atsrec.ini is read through readConfig.
bool readFile(const std::filesystem::path& file, std::string& bytes,
              std::uintmax_t most = std::numeric_limits<std::uintmax_t>::max()) {
    bytes.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return false;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        char chunk[1 << 16];
        while (bytes.size() < most && in) {
            const auto want = std::min<std::uintmax_t>(sizeof chunk, most - bytes.size());
            in.read(chunk, static_cast<std::streamsize>(want));
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        }
        if (in.bad()) {
            bytes.clear();
            return false;
        }
    } catch (const std::exception&) {
        bytes.clear();
        return false;
    }
    return true;
}

// A file the proxy captures, as the plugin will meet it. The plugin reads no
// key of a file above its limit and never rewrites one, so a longer file's
// first bytes past the limit stand for all of it: the header holds every
// captured file within its block's bounds, and the replay's plugin refuses
// the copy as it refused the file. Returns the file's whole size.
std::uintmax_t captureFile(const std::filesystem::path& file, CapturedFile& f) {
    f.present = readFile(file, f.bytes, ini::kMaxFileBytes + 1);
    if (!f.present) {
        f.bytes.clear();
        return 0;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? f.bytes.size() : size;
}

// Written into the proxy's code, so that a proxy knows another one among
// the files it is asked to load.
[[gnu::used]] extern const char kProxyMark[] =
    "atsrec recording proxy: forwards to its atsrec.ini's Plugin";

bool isProxy(std::string_view bytes) {
    return bytes.find(std::string_view(kProxyMark)) != std::string_view::npos;
}

// The slots the plugin's settings give, as the plugin reads them: its own
// file beside it over ./ATS.ini, each as it was captured, or read now when
// atsrec.ini does not capture it.
slotmap::SlotMap declaredSlots(const Header& header, const std::filesystem::path& plugin) {
    std::filesystem::path own = plugin;
    own.replace_extension(".ini");
    const auto bytesOf = [&](CapturedFile::Place place, const std::filesystem::path& where) {
        for (const CapturedFile& f : header.files) {
            if (f.place == place &&
                (place == CapturedFile::Place::pluginSettings || ini::sameName(f.name, "ATS.ini")))
                return f.present ? f.bytes : std::string();
        }
        std::string bytes;
        readFile(where, bytes);
        return bytes;
    };
    const std::string ats = bytesOf(CapturedFile::Place::currentDir, "ATS.ini");
    const std::string beside = bytesOf(CapturedFile::Place::pluginSettings, own);
    return slotmap::slotMapOfFiles({ats, beside});
}

// "doorctl-20261218-210405" and a counter when that exists already.
std::string recordingName(const std::string& stem, std::int64_t unixMs) {
    std::string t = os::utcText(unixMs);  // "2026-12-18 21:04:05"
    std::string compact;
    for (char c : t)
        if (c != '-' && c != ':') compact += c == ' ' ? '-' : c;
    return stem + "-" + compact;
}

// Writes the slots of `host` that differ from `model` into `out`, and
// makes the model match.
std::size_t diff(const std::int32_t* host, std::int32_t* model, int n, std::uint8_t sound,
                 SlotValue* out) {
    if (host == nullptr) return 0;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(std::int32_t);
    if (std::memcmp(host, model, bytes) == 0) return 0;
    std::size_t count = 0;
    for (int i = 0; i < n; ++i) {
        if (host[i] == model[i]) continue;
        out[count++] = {static_cast<std::uint16_t>(i), sound, host[i]};
        model[i] = host[i];
    }
    return count;
}

// The proxy a crash tells: the one recording last.
std::atomic<Proxy*> crashProxy{nullptr};

}  // namespace

struct Channel {
    Channel(std::size_t ringBytes, const std::filesystem::path& logFile)
        : ring(ringBytes), log(logFile) {}
    Ring ring;
    sys::AppendFile file;
    Log log;
    std::atomic<bool> recording{false};
    std::unique_ptr<Writer> writer;
};

Proxy::Proxy(std::filesystem::path folder)
    : folder_(std::move(folder)), log_(folder_ / "atsrec.log") {}

Proxy::~Proxy() {
    // This runs when the process ends: the library stays loaded once a
    // writer has started (under Windows, until the writer has ended), so no
    // unload comes here while a writer is at work.
    Proxy* self = this;
    crashProxy.compare_exchange_strong(self, nullptr);
    finish(EndReason::unloaded);
    if (finishing_ && thread_.wait(kExitWaitUs)) delete finishing_;
    // Otherwise the writer still has it, and the process is ending.
}

bool Proxy::live() const {
    return channel_ != nullptr && channel_->recording.load(std::memory_order_relaxed);
}

bool Proxy::recording() const { return live(); }

void Proxy::restart() {
    // Loaded again after Dispose while the library stayed in memory: a new
    // drive, with the plugin loaded afresh and a new recording.
    if (finishing_ && thread_.wait(0)) delete finishing_;
    finishing_ = nullptr;  // else the writer keeps it
    thread_ = sys::Thread();
    if (library_) os::closeLibrary(library_);
    library_ = nullptr;
    api_ = ExportTable{};
    config_ = Config{};
    recordingFile_.clear();
    started_ = finished_ = dropping_ = false;
    droppedFrames_ = droppedCalls_ = 0;
}

void Proxy::start() {
    if (started_) return;
    started_ = true;
    // Nothing may leave an export: a setting that is no path, or memory that
    // runs out, ends in the log and a proxy that forwards what it can.
    auto outcome = [this] {
        return library_ != nullptr ? messages::tr("; the plugin runs unrecorded")
                                   : messages::tr("; no plugin loaded, every call does nothing");
    };
    try {
        // The log speaks the language of the system it runs on; chosen at
        // the first call, as nothing is read while the library is loaded.
        messages::useLanguage(
            messages::languageOf(messages::processEnvironment(), os::userInterfaceLanguage()));
        startUp();
    } catch (const std::exception& e) {
        log_.line(messages::trf("cannot start: %s", e.what()) + outcome());
        if (channel_) channel_->recording.store(false);
    } catch (...) {
        log_.line(messages::tr("cannot start") + outcome());
        if (channel_) channel_->recording.store(false);
    }
}

std::string Proxy::loopThrough(const std::filesystem::path& plugin) const {
    // This proxy, then each proxy on the way: a plugin that is one of them
    // would have the calls go round without end.
    std::vector<std::filesystem::path> chain = {os::ownModuleFile("atsrec")};
    std::filesystem::path next = plugin;
    std::string way = "Plugin=" + quoted(config_.plugin, 160);
    for (int depth = 0; depth < 16; ++depth) {
        for (const std::filesystem::path& p : chain) {
            if (!sys::sameFile(next, p)) continue;
            return depth == 0 ? messages::trf("%s names this proxy itself", way)
                              : messages::trf("%s leads back to this proxy", way);
        }
        std::string bytes;
        if (!readFile(next, bytes) || !isProxy(bytes)) return {};
        const ConfigFile peer = readConfig(next.parent_path() / "atsrec.ini");
        if (!peer.config) return {};
        const Config& other = *peer.config;
        if (other.plugin.empty()) return {};
        way = messages::trf("%s (another recording proxy), whose atsrec.ini names %s", way,
                            quoted(other.plugin, 160));
        chain.push_back(next);
        next = next.parent_path() / os::pathFromUtf8(other.plugin);
    }
    return {};
}

void Proxy::startUp() {
    const std::filesystem::path ini = folder_ / "atsrec.ini";
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(ini, ec))) {
        log_.line(messages::trf("no atsrec.ini in %s: no plugin named, every call does nothing",
                                os::utf8Of(folder_)));
        return;
    }
    // Its paths are the author's in any encoding an editor saves: bytes of
    // another code page would name other files, or none.
    ConfigFile file = readConfig(ini);
    if (!file.config) {
        log_.line(file.error + messages::tr("; no plugin loaded, every call does nothing"));
        return;
    }
    config_ = std::move(*file.config);
    for (const std::string& w : config_.warnings) log_.line(w);
    if (config_.plugin.empty()) {
        log_.line(messages::tr("atsrec.ini names no Plugin=: every call does nothing"));
        return;
    }
    const std::filesystem::path plugin = folder_ / os::pathFromUtf8(config_.plugin);
    if (const std::string loop = loopThrough(plugin); !loop.empty()) {
        log_.line(messages::trf(
            "%s: refused, as the calls would go round without end; every call does nothing", loop));
        return;
    }

    // The files as they were before the plugin could read or write them.
    Header header;
    header.proxyVersion = ATSREC_VERSION;
    header.architecture = sys::architecture();
    header.pluginName = os::utf8Of(plugin.filename());
    header.startUnixMs = os::unixTimeMs();
    std::size_t captured = 0;
    for (const std::string& c : config_.capture) {
        CapturedFile f;
        std::filesystem::path where;
        if (c == kPluginSettingsCapture) {
            f.place = CapturedFile::Place::pluginSettings;
            where = plugin;
            where.replace_extension(".ini");
            f.name = os::utf8Of(where.filename());
        } else {
            f.place = CapturedFile::Place::currentDir;
            f.name = c.rfind("./", 0) == 0 || c.rfind(".\\", 0) == 0 ? c.substr(2) : c;
            where = os::pathFromUtf8(f.name);
        }
        const std::uintmax_t size = captureFile(where, f);
        // Names and the rest of the header take well under the margin.
        if (captured + f.bytes.size() > kMaxBlockPayload - (1u << 20)) {
            log_.line(
                messages::trf("%s is not captured: the recording's header has no room "
                              "left for it; the replay runs without it",
                              quoted(f.name, 200)));
            f.present = false;
            f.bytes.clear();
        } else if (size > f.bytes.size()) {
            log_.line(
                messages::trf("%s is %d bytes, more than the plugin reads (%d): its "
                              "first %d are captured, which the plugin refuses as it "
                              "refuses the whole file",
                              quoted(f.name, 200), size, ini::kMaxFileBytes, f.bytes.size()));
        }
        captured += f.bytes.size();
        header.files.push_back(std::move(f));
    }
    // Only the slots within the host's arrays are read: as many as
    // atsrec.ini says the host gives, else as the plugin's settings declare.
    const slotmap::SlotMap declared = declaredSlots(header, plugin);
    for (const std::string& line :
         resolveArraySizes(config_, declared.panelSize, declared.soundSize))
        log_.line(line);
    header.panelSlots = static_cast<std::uint16_t>(config_.panelSlots);
    header.soundSlots = static_cast<std::uint16_t>(config_.soundSlots);
    std::string bytes;
    if (readFile(plugin, bytes)) {
        header.pluginSize = bytes.size();
        header.pluginHash = fnv1a(bytes.data(), bytes.size());
    }

    std::string error;
    library_ = os::openLibrary(plugin, error);
    if (library_ == nullptr) {
        log_.line(messages::trf("cannot load the plugin %s: %s; every call does nothing",
                                quoted(os::utf8Of(plugin), 200), error));
        return;
    }
    if (os::isOwnModule(library_)) {
        // The system handed back this very library under another name.
        os::closeLibrary(library_);
        library_ = nullptr;
        log_.line(
            messages::trf("Plugin=%s loads this proxy itself: refused, as the calls "
                          "would go round without end; every call does nothing",
                          quoted(config_.plugin, 160)));
        return;
    }
    std::string missing;
#define REC_BIND(name)                                                              \
    api_.name = reinterpret_cast<decltype(api_.name)>(os::symbol(library_, #name)); \
    if (api_.name == nullptr) missing += std::string(missing.empty() ? "" : ", ") + #name;
    DOORCTL_FOR_EACH_EXPORT(REC_BIND)
#undef REC_BIND
    if (!missing.empty())
        log_.line(messages::trf("%s lacks %s: those calls do nothing",
                                quoted(os::utf8Of(plugin), 200), missing));
    if (!openRecording(header)) return;
    log_.line(messages::trf("recording %s to %s", os::utf8Of(plugin.filename()),
                            os::utf8Of(recordingFile_)));
}

bool Proxy::openRecording(const Header& header) {
    const std::filesystem::path dir = folder_ / os::pathFromUtf8(config_.folder);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    const std::string base =
        recordingName(os::utf8Of(os::pathFromUtf8(header.pluginName).stem()), header.startUnixMs);
    maxFrameRecord_ = maxFrameRecordSize(config_.panelSlots, config_.soundSlots);
    auto channel = std::make_unique<Channel>(std::max(config_.bufferBytes, 4 * maxFrameRecord_),
                                             folder_ / "atsrec.log");
    sys::AppendFile& file = channel->file;
    for (int n = 1; !file.isOpen() && n < 100; ++n) {
        recordingFile_ =
            dir / os::pathFromUtf8(base + (n > 1 ? "-" + std::to_string(n) : "") + ".atsrec");
        if (!file.open(recordingFile_, true, error) && !std::filesystem::exists(recordingFile_, ec))
            break;
    }
    if (!file.isOpen()) {
        log_.line(messages::trf("cannot create a recording in %s: %s; the plugin runs unrecorded",
                                quoted(os::utf8Of(dir), 200), error));
        return false;
    }
    std::vector<std::uint8_t> start = preamble();
    const std::vector<std::uint8_t> payload = headerPayload(header);
    appendBlock(start, BlockType::header, payload.data(), payload.size());
    if (start.size() > config_.maxBytes || !file.write(start.data(), start.size(), error)) {
        log_.line(messages::trf(
            "cannot write %s: %s; the plugin runs unrecorded", os::utf8Of(recordingFile_),
            error.empty() ? messages::tr("its header alone exceeds MaxSizeMB") : error));
        return false;
    }
    panelModel_.assign(static_cast<std::size_t>(config_.panelSlots), 0);
    soundModel_.assign(static_cast<std::size_t>(config_.soundSlots), 0);
    scratch_.assign(maxFrameRecord_, 0);
    channel->writer = std::make_unique<Writer>(channel->ring, channel->file, channel->log,
                                               channel->recording, config_.panelSlots,
                                               config_.soundSlots, config_.maxBytes, start.size());
    channel->recording.store(true);
    if (!thread_.start(&Writer::main, channel->writer.get())) {
        log_.line(messages::tr("cannot start the writer thread; the plugin runs unrecorded"));
        return false;
    }
    channel_ = channel.release();
    crashProxy.store(this);
    sys::catchCrashes([](std::uint32_t code) {
        if (Proxy* p = crashProxy.load()) p->crashed(code);
    });
    return true;
}

bool Proxy::reserve(std::size_t size) {
    Ring& ring = channel_->ring;
    if (dropping_) {
        if (!ring.fits(size + sizeof(GapRecord) + maxFrameRecord_)) return false;
        const GapRecord g{{sizeof(GapRecord), static_cast<std::uint32_t>(RecordKind::gap)},
                          droppedFrames_,
                          droppedCalls_};
        ring.put(&g, sizeof g);
        dropping_ = false;
        droppedFrames_ = droppedCalls_ = 0;
        return true;
    }
    if (ring.fits(size)) return true;
    dropping_ = true;
    return false;
}

void Proxy::record(CallId e, const std::int32_t* words) {
    if (!live()) return;
    if (!reserve(sizeof(CallRecord))) {
        ++droppedCalls_;
        return;
    }
    CallRecord r{{sizeof(CallRecord), static_cast<std::uint32_t>(e)}, {}};
    const int count = eventWords(e);
    for (int i = 0; i < count; ++i) r.args[i] = words[i];
    channel_->ring.put(&r, sizeof r);
}

void Proxy::forward(CallId e, const std::int32_t* words) {
    start();
    record(e, words);
    inCall_.store(static_cast<int>(e), std::memory_order_relaxed);
    calls::invoke(api_, e, words);
    inCall_.store(kNoCall, std::memory_order_relaxed);
}

void Proxy::load() {
    if (finished_) restart();
    call<CallId::Load>();
}

void Proxy::dispose() {
    call<CallId::Dispose>();
    finish(EndReason::disposed);
}

std::int32_t Proxy::getPluginVersion() {
    start();
    // With no plugin behind it the proxy still answers as one of its kind.
    const std::int32_t v = api_.GetPluginVersion ? api_.GetPluginVersion() : kPluginVersion;
    record(CallId::GetPluginVersion, &v);
    return v;
}

Handles Proxy::elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    start();
    if (api_.Elapse == nullptr) return Handles{};
    if (!live()) return api_.Elapse(state, panel, sound);
    if (!reserve(maxFrameRecord_)) {
        ++droppedFrames_;
        return api_.Elapse(state, panel, sound);
    }
    auto* values = reinterpret_cast<SlotValue*>(scratch_.data() + sizeof(FrameRecord));
    std::size_t n = diff(panel, panelModel_.data(), config_.panelSlots, 0, values);
    n += diff(sound, soundModel_.data(), config_.soundSlots, 1, values + n);
    const std::size_t hostCount = n;
    lastTime_.store(state.time, std::memory_order_relaxed);
    inCall_.store(static_cast<int>(CallId::Elapse), std::memory_order_relaxed);
    const Handles out = api_.Elapse(state, panel, sound);
    inCall_.store(kNoCall, std::memory_order_relaxed);
    n += diff(panel, panelModel_.data(), config_.panelSlots, 0, values + n);
    n += diff(sound, soundModel_.data(), config_.soundSlots, 1, values + n);
    FrameRecord head{};
    head.head = {static_cast<std::uint32_t>(sizeof(FrameRecord) + n * sizeof(SlotValue)),
                 static_cast<std::uint32_t>(RecordKind::frame)};
    head.state = state;
    head.handles = out;
    head.hostCount = static_cast<std::uint16_t>(hostCount);
    head.changeCount = static_cast<std::uint16_t>(n - hostCount);
    std::memcpy(scratch_.data(), &head, sizeof head);
    channel_->ring.put(scratch_.data(), head.head.size);
    return out;
}

void Proxy::holdWriter(int ms) {
    if (Channel* c = channel_ ? channel_ : finishing_) c->writer->hold(ms);
}

void Proxy::finish(EndReason reason) {
    if (finished_ || channel_ == nullptr) return;
    finished_ = true;
    Channel* c = channel_;
    channel_ = nullptr;
    c->recording.store(false);
    c->writer->stop(dropping_ ? droppedFrames_ : 0, dropping_ ? droppedCalls_ : 0, reason);
    // Bounded, so that a stalled disk cannot hold the host: the writer then
    // finishes on its own, with the channel.
    if (thread_.wait(kFinishWaitUs))
        delete c;
    else
        finishing_ = c;
}

void Proxy::crashed(std::uint32_t code) {
    // Usually on the host's thread, stopped in the plugin; but a thread of
    // the plugin's own may crash while the host's goes on, so the channel
    // stays where the host's thread finds it, and only stops recording.
    if (finished_ || channel_ == nullptr) return;
    finished_ = true;
    Channel* c = channel_;
    c->recording.store(false);
    const Crash where{static_cast<std::uint8_t>(inCall_.load(std::memory_order_relaxed)),
                      lastTime_.load(std::memory_order_relaxed), code};
    c->writer->crash(dropping_ ? droppedFrames_ : 0, dropping_ ? droppedCalls_ : 0, where);
    c->writer->ended().wait(kCrashWaitMs);
    // The channel stays: the writer may still be at it, and the process ends.
}

Proxy& theProxy() {
    // Made at the first call, never while the library is being loaded.
    static Proxy proxy(os::ownModuleFile("atsrec").parent_path());
    return proxy;
}

}  // namespace rec
