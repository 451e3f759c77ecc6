// The recording proxy atsrec from the host's side: recognising it, finding
// the one that goes with a plugin, and the atsrec.ini that makes it record
// that plugin, so that an author records on the desk as the simulator would
// (the proxy beside the plugin, loaded in its place).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// The proxy's own settings file, which it reads beside itself.
inline constexpr const char* kProxySettings = "atsrec.ini";

// True when `file` is the recording proxy: a library that reads atsrec.ini.
bool isRecordingProxy(const std::filesystem::path& file);

struct ProxyFound {
    std::filesystem::path path;  // empty when none was found
    std::string error;           // then why, in one line
};

// The proxy of the plugin's kind (atsrec.dll for a DLL) beside the plugin,
// else beside atshost itself, else in recorder/ beside the plugin (the build
// tree's layout), of the plugin's architecture.
ProxyFound findRecordingProxy(const std::filesystem::path& plugin);

// atsrec.ini for recording `pluginName` (in the proxy's folder) into
// `folder`, with the host's array sizes.
std::string recordingProxySettings(const std::string& pluginName, const std::string& folder);

// The proxy as it stands in a train's folder: its atsrec.ini beside it and
// the plugin that file names, with that plugin's own settings file.
struct ProxyInTrain {
    std::filesystem::path settings;        // atsrec.ini; empty when there is none
    std::filesystem::path plugin;          // the plugin it names, when that file is there
    std::filesystem::path pluginSettings;  // that plugin's NAME.ini, when it is there
    std::string pluginName;                // as atsrec.ini names it
};
ProxyInTrain proxyInTrain(const std::filesystem::path& proxy);

// What a run or a check of the proxy itself says first.
std::string recordingProxyNotice(const std::string& proxyName);

}  // namespace host
