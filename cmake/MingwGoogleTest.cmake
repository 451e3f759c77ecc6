# GoogleTest for the MinGW cross build, compiled from the sources that
# Debian's googletest package installs (the machine's own libgtest is built
# for Linux). Provides GTest::gtest and GTest::gtest_main like find_package.
set(DOORCTL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest sources to build for the target (Debian package googletest)")
if(NOT EXISTS ${DOORCTL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR
    "No GoogleTest sources at ${DOORCTL_GOOGLETEST_SOURCE}: install the Debian "
    "package googletest or set DOORCTL_GOOGLETEST_SOURCE")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# SYSTEM: its headers are not held to our warning flags.
add_subdirectory(${DOORCTL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
  EXCLUDE_FROM_ALL SYSTEM)
