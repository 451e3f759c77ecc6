# Cross-build for 32-bit Windows with MinGW-w64 (the -posix thread model). The
# host calls 32-bit plugins with __stdcall; abi/exports.h says so.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DOORCTL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
