// The sixteen entry points as the host holds them: one function pointer each,
// typed from their declarations.
#pragma once

#include "abi/exports.h"

struct PluginApi {
#define DOORCTL_API_MEMBER(name) decltype(&::name) name;
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_API_MEMBER)
#undef DOORCTL_API_MEMBER
};
