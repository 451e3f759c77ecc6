// The frame log the page shows its tests: every frame with the handles and
// the documented slots after it, read from the one record.
#include <emscripten/emscripten.h>

#include <string>

#include "abi/slots.h"
#include "host/report/json.h"
#include "web/glue/cab_host.h"

extern "C" {

// [{"t":16,"speed":0,"h":[brake,power,reverser,constantSpeed],
//   "panel":{"20":1,...},"sound":{"95":0,...}},...] from frame `first` on.
EMSCRIPTEN_KEEPALIVE const char* cab_log_json(int first) {
    const host::Trace& t = cab::trace();
    std::string out = "[";
    for (std::size_t i = first < 0 ? 0 : static_cast<std::size_t>(first); i < t.frames.size();
         ++i) {
        const host::TraceFrame& f = t.frames[i];
        const Handles& h = f.handles;
        if (out.size() > 1) out += ",";
        out += "{\"t\":" + std::to_string(f.time) + ",\"speed\":" + std::to_string(f.speed) +
               ",\"h\":[" + std::to_string(h.brake) + "," + std::to_string(h.power) + "," +
               std::to_string(h.reverser) + "," + std::to_string(h.constantSpeed) + "]";
        auto slots = [&](const char* name, host::Array array, const auto& table) {
            out += std::string(",\"") + name + "\":{";
            bool firstSlot = true;
            for (const slot::Info& s : table) {
                // Where the settings put the meaning; one written nowhere has no entry.
                const int at = host::slotOf(array, s.slot, t.slots);
                if (at == slotmap::kOff) continue;
                out += (firstSlot ? "\"" : ",\"") + std::to_string(at) +
                       "\":" + std::to_string(t.valueAt(array, at, i));
                firstSlot = false;
            }
            out += "}";
        };
        slots("panel", host::Array::panel, slot::kPanel);
        slots("sound", host::Array::sound, slot::kSound);
        out += "}";
    }
    return cab::handOut(out + "]");
}

EMSCRIPTEN_KEEPALIVE int cab_frame_count() { return static_cast<int>(cab::trace().frames.size()); }

}  // extern "C"
