/*
 * Maps one scenario action to one direct call on the plugin's entry points. Nothing is returned or
 * logged, so a caller that wants to know the effect has to observe the plugin itself.
 */
#include "host/run/invoke.h"

namespace host {

void invokeCall(const PluginApi& api, const CallAction& c) {
    // There is no default: a value outside these cases makes no call and returns silently, so a
    // new Call needs a case here as well as in callName.
    switch (c.call) {
        case Call::load:
            api.Load();
            break;
        case Call::dispose:
            api.Dispose();
            break;
        case Call::setVehicleSpec:
            api.SetVehicleSpec(VehicleSpec{});
            break;
        case Call::initialize:
            api.Initialize(c.a);
            break;
        case Call::setPower:
            api.SetPower(c.a);
            break;
        case Call::setBrake:
            api.SetBrake(c.a);
            break;
        case Call::setReverser:
            api.SetReverser(c.a);
            break;
        case Call::keyDown:
            api.KeyDown(c.a);
            break;
        case Call::keyUp:
            api.KeyUp(c.a);
            break;
        case Call::hornBlow:
            api.HornBlow(c.a);
            break;
        case Call::doorOpen:
            api.DoorOpen();
            break;
        case Call::doorClose:
            api.DoorClose();
            break;
        case Call::setSignal:
            api.SetSignal(c.a);
            break;
        case Call::setBeaconData: {
            // The braces initialise the whole record, so a field not set below is never
            // indeterminate.
            BeaconData beacon{};
            beacon.type = c.a;
            beacon.value = c.b;
            api.SetBeaconData(beacon);
            break;
        }
    }
}

}  // namespace host
