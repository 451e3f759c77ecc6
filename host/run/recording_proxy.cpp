#include "host/run/recording_proxy.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "host/load/binary_format.h"
#include "host/model/slots.h"
#include "ini/ini.h"
#include "os/input_file.h"
#include "os/library.h"
#include "os/text_file.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace fs = std::filesystem;

bool isRecordingProxy(const fs::path& file) {
    // The proxy names its settings file in its code; a plugin has no reason
    // to. Reading the bytes needs no load, so a broken file cannot harm; a
    // FIFO or a device is not read at all (the run then says what it is).
    if (!os::irregularFile(file, messages::NC_("file kind", "plugin")).empty()) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.find(kProxySettings) != std::string::npos;
}

ProxyFound findRecordingProxy(const fs::path& plugin) {
    const fs::path name = fs::path("atsrec").replace_extension(plugin.extension());
    const BinaryFormat want = sniffBinary(plugin);
    const fs::path self = os::ownProgram().parent_path();
    std::string seen;
    // Beside the plugin or atshost, as in the release zip; and in the build
    // tree, where the proxy is built in recorder/ beside the plugin.
    for (const fs::path& folder : {plugin.parent_path(), self, plugin.parent_path() / "recorder"}) {
        const fs::path candidate = folder / name;
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        const BinaryFormat got = sniffBinary(candidate);
        if (got.container == want.container && got.machine == want.machine) return {candidate, {}};
        seen = messages::trf("%s is for %s, the plugin for %s", os::utf8Of(candidate), got.machine,
                             want.machine);
    }
    if (!seen.empty()) return {{}, "--record: " + seen};
    return {{},
            messages::trf("--record needs the recording proxy %s beside the plugin (as in the "
                          "release zip's x64 and x86 folders) or beside atshost; there is none in "
                          "%s or %s",
                          os::utf8Of(name), os::utf8Of(plugin.parent_path()), os::utf8Of(self))};
}

ProxyInTrain proxyInTrain(const fs::path& proxy) {
    ProxyInTrain out;
    const fs::path settings = proxy.parent_path() / kProxySettings;
    // Read as the proxy reads it, in the author's encoding; a file the proxy
    // refuses names no plugin here either, and its log says why.
    std::error_code ec;
    if (!fs::exists(settings, ec)) return out;
    out.settings = settings;
    const os::DecodedText in = os::readTextFile(
        settings, messages::NC_("file kind", "settings file"), os::kToolSettingsLimit);
    if (!in.text) return out;
    // The proxy takes its keys as one list, whatever the section (a file
    // without its [atsrec] header works in a train), the last Plugin given.
    std::string_view name;
    ini::scan(*in.text, [&](const ini::Line& line) {
        if (line.kind == ini::Kind::key && line.value && ini::sameName(line.name, "Plugin"))
            name = *line.value;
    });
    if (name.empty()) return out;
    out.pluginName = std::string(name);
    const fs::path plugin = proxy.parent_path() / os::pathFromUtf8(out.pluginName);
    if (!fs::is_regular_file(plugin, ec)) return out;
    out.plugin = plugin;
    const fs::path own = fs::path(plugin).replace_extension(".ini");
    if (fs::is_regular_file(own, ec)) out.pluginSettings = own;
    return out;
}

std::string recordingProxySettings(const std::string& pluginName, const std::string& folder) {
    return "; Written by atshost run --record.\r\n[atsrec]\r\nPlugin=" + pluginName +
           "\r\nFolder=" + folder + "\r\nPanelSlots=" + std::to_string(kPanelSize) +
           "\r\nSoundSlots=" + std::to_string(kSoundSize) + "\r\n";
}

std::string recordingProxyNotice(const std::string& proxyName) {
    return messages::trf(
        "%s is the recording proxy: it runs the plugin its atsrec.ini names and records the "
        "drive, and without one it does nothing (its log says why, below). To record a "
        "plugin on the desk: atshost run PLUGIN SCENARIO --record FILE.atsrec",
        proxyName);
}

}  // namespace host
