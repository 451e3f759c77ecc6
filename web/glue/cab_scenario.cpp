// The drive as a scenario for `atshost run`: the settings in effect, then
// every call and every frame in order, so a replay makes the same calls with
// the same speeds at the same times.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "abi/keys.h"
#include "settings/settings.h"
#include "web/glue/cab_host.h"

namespace {

// A setting's text as one scenario word.
std::string word(const std::string& text) {
    const bool plain = !text.empty() && text.front() != '#' && text.front() != '"' &&
                       std::none_of(text.begin(), text.end(), [](char c) {
                           return c == ' ' || c == '\t' || c == '\r' || c == '\n';
                       });
    return plain ? text : "\"" + text + "\"";
}

std::string key(std::int32_t code) {
    const char* name = keyNameOf(code);
    return name != nullptr ? name : std::to_string(code);
}

std::string statement(const host::CallAction& c) {
    const std::string a = std::to_string(c.a);
    switch (c.call) {
        case host::Call::load:
            return "load";
        case host::Call::dispose:
            return "dispose";
        case host::Call::setVehicleSpec:
            return "SetVehicleSpec";
        case host::Call::initialize:
            return "Initialize " + a;
        case host::Call::setPower:
            return "power " + a;
        case host::Call::setBrake:
            return "brake " + a;
        case host::Call::setReverser:
            return "reverser " + a;
        case host::Call::keyDown:
            return "key down " + key(c.a);
        case host::Call::keyUp:
            return "key up " + key(c.a);
        case host::Call::hornBlow:
            return "horn " + a;
        case host::Call::doorOpen:
            return "door open";
        case host::Call::doorClose:
            return "door close";
        case host::Call::setSignal:
            return "signal " + a;
        case host::Call::setBeaconData:
            return "beacon " + a + " " + std::to_string(c.b);
    }
    return "";
}

// Enough digits that the replay's float is this one.
std::string speedText(float speed) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(speed));
    return buf;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* cab_scenario(const char* title) {
    const host::Trace& t = cab::trace();
    const Settings& s = settings();
    std::string out = "title " + word(title) + "\n";
    out += "# Driven in the desk cab. The settings the plugin had, then every call and frame.\n";
    auto integer = [&](const char* section, const char* name, std::int32_t v) {
        out += std::string("setting ") + section + " " + name + " " + std::to_string(v) + "\n";
    };
    auto text = [&](const char* name, const std::string& v) {
        out += std::string("setting Key ") + name + " " + word(v) + "\n";
    };
    integer("DATA", "closetime", s.closetime);
    integer("DATA", "doorlock", s.doorlock);
    integer("DATA", "DoorNum", s.DoorNum);
    integer("DATA", "DIR", s.DIR);
    text("DoorL", s.DoorL);
    text("DoorR", s.DoorR);
    text("DoorC", s.DoorC);
    text("DoorCar", s.DoorCar);
    text("ReOpen", s.ReOpen);

    // atshost makes the first two calls itself unless the scenario makes such
    // calls anywhere; then it must make them all.
    const bool explicitStart =
        std::any_of(t.calls.begin() + std::min<std::ptrdiff_t>(2, std::ssize(t.calls)),
                    t.calls.end(), [](const host::TraceCall& c) {
                        return c.call.call == host::Call::setVehicleSpec ||
                               c.call.call == host::Call::initialize;
                    });
    std::size_t call = explicitStart ? 0 : std::min<std::size_t>(2, t.calls.size());
    float speed = 0;
    auto callsBefore = [&](std::size_t frame) {
        for (; call < t.calls.size() && t.calls[call].beforeFrame <= frame; ++call)
            out += statement(t.calls[call].call) + "\n";
    };
    for (std::size_t i = 0; i < t.frames.size(); ++i) {
        callsBefore(i);
        const host::TraceFrame& f = t.frames[i];
        if (f.speed != speed || i == 0) out += "speed " + speedText(f.speed) + "\n";
        speed = f.speed;
        out += "frame " + std::to_string(f.time) + "\n";
    }
    callsBefore(t.frames.size());
    return cab::handOut(std::move(out));
}

}  // extern "C"
