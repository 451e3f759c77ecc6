// The export each host call makes, for the picture's labels. atshost keeps
// this beside its scenario parser, which reads real numbers with a from_chars
// that this toolchain's C++ library does not have; the page parses no scenario.
#include "host/run/scenario.h"

namespace host {

std::string_view callName(Call call) {
    switch (call) {
        case Call::load:
            return "Load";
        case Call::dispose:
            return "Dispose";
        case Call::setVehicleSpec:
            return "SetVehicleSpec";
        case Call::initialize:
            return "Initialize";
        case Call::setPower:
            return "SetPower";
        case Call::setBrake:
            return "SetBrake";
        case Call::setReverser:
            return "SetReverser";
        case Call::keyDown:
            return "KeyDown";
        case Call::keyUp:
            return "KeyUp";
        case Call::hornBlow:
            return "HornBlow";
        case Call::doorOpen:
            return "DoorOpen";
        case Call::doorClose:
            return "DoorClose";
        case Call::setSignal:
            return "SetSignal";
        case Call::setBeaconData:
            return "SetBeaconData";
    }
    return "";
}

}  // namespace host
