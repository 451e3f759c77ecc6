/*
 * Opens a shared library and fills a table of function pointers by exported name. loadPlugin hands
 * each field to find in turn, and the first name that is missing stops the chain and leaves its
 * message in error.
 */
#include "plugin_calls.h"

#include <dlfcn.h>

namespace {

template <typename Function>
bool find(void* library, const char* name, Function& into, std::string& error) {
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        error = std::string("no export ") + name;
        return false;
    }
    into = reinterpret_cast<Function>(symbol);
    return true;
}

}  // namespace

// After a false return the table may be partly filled: without a KeyUp export, the seven fields
// before it are set and the three after it keep their old values.
bool loadPlugin(const std::string& path, PluginCalls& calls, std::string& error) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = ::dlerror();
        return false;
    }
    // The library stays loaded for the rest of the process.
    return find(library, "SetVehicleSpec", calls.setVehicleSpec, error) &&
           find(library, "Initialize", calls.initialize, error) &&
           find(library, "Elapse", calls.elapse, error) &&
           find(library, "SetPower", calls.setPower, error) &&
           find(library, "SetBrake", calls.setBrake, error) &&
           find(library, "SetReverser", calls.setReverser, error) &&
           find(library, "KeyDown", calls.keyDown, error) &&
           find(library, "KeyUp", calls.keyUp, error) &&
           find(library, "DoorOpen", calls.doorOpen, error) &&
           find(library, "DoorClose", calls.doorClose, error) &&
           find(library, "SetBeaconData", calls.setBeaconData, error);
}
