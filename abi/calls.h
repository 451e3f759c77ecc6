// The calls of the interface as values: one per export, numbered in the
// export list's order, with its name. Generated from DOORCTL_FOR_EACH_EXPORT,
// so a host, the recorder and its format name and number the calls alike.
#pragma once

#include <stdint.h>

#include <array>
#include <string_view>

#include "abi/exports.h"

enum class CallId : uint8_t {
#define DOORCTL_CALL_ID(name) name,
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_ID)
#undef DOORCTL_CALL_ID
};

inline constexpr std::array<std::string_view, kExportCount> kCallNames = {
#define DOORCTL_CALL_NAME(name) #name,
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_CALL_NAME)
#undef DOORCTL_CALL_NAME
};

// The export's name, or "?" for a number that is no call.
constexpr std::string_view callName(CallId call) {
    const auto i = static_cast<std::size_t>(call);
    return i < kCallNames.size() ? kCallNames[i] : "?";
}
