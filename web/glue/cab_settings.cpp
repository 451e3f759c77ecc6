// The settings in effect, for the page's legend and bindings.
#include <emscripten/emscripten.h>

#include <string>

#include "host/report/json.h"
#include "settings/settings.h"
#include "web/glue/cab_host.h"

extern "C" {

// {"closetime":5000,...,"DoorL":"D",...}: the nine fields as the plugin holds them.
EMSCRIPTEN_KEEPALIVE const char* cab_settings_json() {
    const Settings& s = settings();
    auto integer = [](const char* name, std::int32_t v) {
        return std::string("\"") + name + "\":" + std::to_string(v);
    };
    auto text = [](const char* name, const std::string& v) {
        return std::string("\"") + name + "\":" + host::jsonString(v);
    };
    return cab::handOut("{" + integer("closetime", s.closetime) + "," +
                        integer("doorlock", s.doorlock) + "," + integer("DoorNum", s.DoorNum) +
                        "," + integer("DIR", s.DIR) + "," + text("DoorL", s.DoorL) + "," +
                        text("DoorR", s.DoorR) + "," + text("DoorC", s.DoorC) + "," +
                        text("DoorCar", s.DoorCar) + "," + text("ReOpen", s.ReOpen) + "}");
}

}  // extern "C"
