// The export each scenario call makes, in a file of its own: the desk cab's
// picture labels calls with it too, without the scenario parser.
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
    return "?";
}

}  // namespace host
