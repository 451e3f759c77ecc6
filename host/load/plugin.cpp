/*
 * Turns a library file into a Plugin whose entry points are all filled in, or into an error text.
 * loadPlugin() runs its checks from cheap to costly, and the first that fails fills result.error
 * and returns. After that, the Plugin's own calls build a zeroed record, set the fields they are
 * given and go through the bound table.
 */
#include "host/load/plugin.h"

#include <system_error>

#include "host/load/binary_format.h"
#include "os/input_file.h"
#include "os/library.h"
#include "po/messages.h"

namespace host {
namespace {

// Looks up one export and stores it in its typed slot. A name not found is noted and the slot left
// alone, so the caller can go on and report every missing export at once.
template <typename Fn>
void bind(void* library, const char* name, Fn& slot, std::vector<std::string>& missing) {
    const os::RawFunction raw = os::symbol(library, name);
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

Plugin::~Plugin() {
    if (library_ != nullptr) os::closeLibrary(library_);
}

void Plugin::setVehicleSpec() const {
    VehicleSpec record{};
    api_.SetVehicleSpec(record);
}

Handles Plugin::elapse(std::int32_t timeMs, float speed, std::int32_t* panel,
                       std::int32_t* sound) const {
    VehicleState state{};
    state.speed = speed;
    state.time = timeMs;
    return api_.Elapse(state, panel, sound);
}

void Plugin::beacon(std::int32_t type, std::int32_t value) const {
    BeaconData data{};
    data.type = type;
    data.value = value;
    api_.SetBeaconData(data);
}

LoadResult loadPlugin(const std::filesystem::path& file) {
    LoadResult result;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        result.error = file.string() + ": " + messages::tr("no such file");
        return result;
    }
    if (std::string why = os::irregularFile(file, messages::NC_("file kind", "library"));
        !why.empty()) {
        result.error = std::move(why);
        return result;
    }
    // Say what the file is before the loader gives a terse reason.
    const std::string mismatch = formatMismatch(file);
    if (!mismatch.empty()) {
        result.error = file.string() + ": " + mismatch;
        return result;
    }
    std::string why;
    void* library = os::openLibrary(file, why);
    if (library == nullptr) {
        result.error = file.string() + ": " + messages::trf("cannot load: %s", why);
        return result;
    }
    // From here the Plugin owns the library, so the return for missing exports also unloads it.
    std::unique_ptr<Plugin> plugin(new Plugin(library, file));
    PluginApi& a = plugin->api_;
    std::vector<std::string>& m = result.missing;
// The field's name is also the export's name, so slot and lookup cannot drift apart.
#define DOORCTL_BIND(name) bind(library, #name, a.name, m);
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_BIND)
#undef DOORCTL_BIND
    if (!m.empty()) {
        result.error = file.string() + ": " +
                       (m.size() > 1 ? messages::trf("missing exports: %s", joined(m))
                                     : messages::trf("missing export: %s", joined(m)));
        return result;
    }
    result.plugin = std::move(plugin);
    return result;
}

}  // namespace host
