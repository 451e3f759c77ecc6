// Two exports as they would be had they lost their __stdcall: compiled as
// the compiler's default convention, in which the caller pops. On 32-bit x86
// a host's stack then moves at every call by the argument bytes.
#include "abi/records.h"

extern "C" {

Handles cdeclElapse(VehicleState state, int32_t*, int32_t*) { return Handles{0, state.time, 0, 0}; }
void cdeclSetBeaconData(BeaconData) {}

}  // extern "C"
