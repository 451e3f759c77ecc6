// The sixteen entry points as the host holds them: one function pointer each,
// typed from their declarations.
#pragma once

#include "abi/exports.h"

using PluginApi = ExportTable;
