/*
 * Turns a plugin file into a Plugin whose exported functions can be called. loadPlugin checks the
 * path and the binary format, opens the library and binds each export to a slot in the function
 * table. It hands over the Plugin only when none is missing; otherwise the result carries an error
 * text. The small methods wrap plain values in the records that the exports take.
 */
#include "host/plugin.h"

#include <system_error>

#include "host/binary_format.h"
#include "host/loader.h"

namespace host {
namespace {

// The slot's own type decides what the symbol is cast to, and nothing checks it against the
// library. A missing name is noted and the slot left alone, so that one error can list them all.
template <typename Fn>
void bind(void* library, const char* name, Fn& slot, std::vector<std::string>& missing) {
    const loader::RawFunction raw = loader::symbol(library, name);
    if (raw == nullptr) {
        missing.emplace_back(name);
        return;
    }
    slot = reinterpret_cast<Fn>(raw);
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

// The function pointers in api_ lead into this library, so none may be called afterwards. Dispose
// is not called here.
Plugin::~Plugin() {
    if (library_ != nullptr) loader::close(library_);
}

void Plugin::setVehicleSpec() const {
    // The braces zero the whole record, so the plugin gets a specification of zeros.
    VehicleSpec record{};
    api_.setVehicleSpec(record);
}

Handles Plugin::elapse(std::int32_t timeMs, float speed, std::int32_t* panel,
                       std::int32_t* sound) const {
    // State members other than speed and time stay zero. The two arrays go straight to the plugin.
    VehicleState state{};
    state.speed = speed;
    state.time = timeMs;
    return api_.elapse(state, panel, sound);
}

void Plugin::beacon(std::int32_t type, std::int32_t value) const {
    BeaconData data{};
    data.type = type;
    data.value = value;
    api_.setBeaconData(data);
}

LoadResult loadPlugin(const std::filesystem::path& file) {
    LoadResult result;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined is reported as no
    // such file.
    if (!std::filesystem::exists(file, ec)) {
        result.error = file.string() + ": no such file";
        return result;
    }
    if (std::filesystem::is_directory(file, ec)) {
        result.error = file.string() + ": is a directory, not a library";
        return result;
    }
    // Say what the file is before the loader gives a terse reason.
    const std::string mismatch = formatMismatch(file);
    if (!mismatch.empty()) {
        result.error = file.string() + ": " + mismatch;
        return result;
    }
    std::string why;
    void* library = loader::open(file.string(), why);
    if (library == nullptr) {
        result.error = file.string() + ": cannot load: " + why;
        return result;
    }
    // The handle goes to a Plugin before anything is bound, so that the early return for missing
    // exports also closes the library through the destructor.
    std::unique_ptr<Plugin> plugin(new Plugin(library, file));
    PluginApi& a = plugin->api_;
    std::vector<std::string>& m = result.missing;
    bind(library, "Load", a.load, m);
    bind(library, "Dispose", a.dispose, m);
    bind(library, "GetPluginVersion", a.getPluginVersion, m);
    bind(library, "SetVehicleSpec", a.setVehicleSpec, m);
    bind(library, "Initialize", a.initialize, m);
    bind(library, "Elapse", a.elapse, m);
    bind(library, "SetPower", a.setPower, m);
    bind(library, "SetBrake", a.setBrake, m);
    bind(library, "SetReverser", a.setReverser, m);
    bind(library, "KeyDown", a.keyDown, m);
    bind(library, "KeyUp", a.keyUp, m);
    bind(library, "HornBlow", a.hornBlow, m);
    bind(library, "DoorOpen", a.doorOpen, m);
    bind(library, "DoorClose", a.doorClose, m);
    bind(library, "SetSignal", a.setSignal, m);
    bind(library, "SetBeaconData", a.setBeaconData, m);
    if (!m.empty()) {
        result.error =
            file.string() + ": missing export" + (m.size() > 1 ? "s: " : ": ") + joined(m);
        return result;
    }
    result.plugin = std::move(plugin);
    return result;
}

}  // namespace host
