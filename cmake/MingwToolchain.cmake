# The part both MinGW-w64 toolchain files share; they set DOORCTL_MINGW_TRIPLE.
set(CMAKE_C_COMPILER ${DOORCTL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DOORCTL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DOORCTL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross sysroot only; build tools from
# the machine itself.
set(CMAKE_FIND_ROOT_PATH /usr/${DOORCTL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
