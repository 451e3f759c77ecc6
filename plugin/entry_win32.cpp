// Library entry on Windows: the settings step runs once, when the library is
// loaded. Thread start and end and the unload change nothing, so no other
// thread can touch the settings while the host is calling the plugin.
#include <windows.h>

#include "settings/settings.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        settingsStartUp(instance);
    }
    return TRUE;  // never refuse the load
}
