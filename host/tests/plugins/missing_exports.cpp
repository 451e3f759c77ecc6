// Only a few of the sixteen exports.
#include <cstdint>

#include "abi/exports.h"

extern "C" {
std::int32_t DOORCTL_CALL GetPluginVersion() { return 0x00020000; }
void DOORCTL_CALL Initialize(std::int32_t) {}
void DOORCTL_CALL KeyDown(std::int32_t) {}
}
