#include "host/commands.h"
namespace host { int lintCommand(const Args&) { return 2; } }
