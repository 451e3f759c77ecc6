# Cross-build for 64-bit Windows with MinGW-w64 (the -posix thread model, so
# std::thread and friends exist). Tests then run under Wine; the presets set
# the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOORCTL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
