// The few KERNEL32 functions the host calls, declared here: it is built
// without any C library or system headers, by compilers that do not share
// them. kernel32.def lists the same functions for the import library.
#pragma once

#include <stdint.h>

extern "C" {

using ProcAddress = void(__stdcall*)();

__declspec(dllimport) void* __stdcall LoadLibraryW(const wchar_t* path);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) ProcAddress __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW();
__declspec(dllimport) void* __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, uint32_t size,
                                              uint32_t* written, void* overlapped);
[[noreturn]] __declspec(dllimport) void __stdcall ExitProcess(uint32_t code);

}  // extern "C"

inline constexpr uint32_t kStdOutput = static_cast<uint32_t>(-11);
inline constexpr uint32_t kStdError = static_cast<uint32_t>(-12);
