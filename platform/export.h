// How the sixteen entry points are declared on each platform: the one place
// that knows the host's calling convention and how a symbol leaves the library.
#pragma once

#if defined(_WIN32)
// 32-bit hosts call with __stdcall; on x64 the keyword is accepted and ignored.
// Names stay undecorated through the module-definition file, not dllexport.
#define DOORCTL_CALL __stdcall
#define DOORCTL_EXPORT
#else
#define DOORCTL_CALL
#define DOORCTL_EXPORT __attribute__((visibility("default")))
#endif
