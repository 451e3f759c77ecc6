# doorctl_plugin_build(TARGET BINARY_DIR DIR [CMAKE_ARGS ARG...]): the POSIX
# plugin built in a build tree of its own, from this source tree, with the
# cache arguments given (a definition such as DOORCTL_CLOSETIME_DEFAULT, or
# other flags): a plugin with something changed without compiling any source
# twice in this tree. The plugin is DIR/doorctl.so; TARGET builds it (left out
# of `all`; make it a dependency of what loads it). The inner build is the
# plugin's sources alone (DOORCTL_PLUGIN_ONLY) and runs on every build of
# TARGET, a no-op when nothing changed.
include(ExternalProject)

function(doorctl_plugin_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BINARY_DIR" "CMAKE_ARGS")
  if(NOT arg_BINARY_DIR)
    message(FATAL_ERROR "doorctl_plugin_build(${target}): BINARY_DIR is required")
  endif()
  # The default build, `all`, is the plugin alone; with make it shares the
  # outer build's jobs.
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${arg_BINARY_DIR}
    CMAKE_ARGS -DDOORCTL_PLUGIN_ONLY=ON -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} ${arg_CMAKE_ARGS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${arg_BINARY_DIR}/doorctl.so
    EXCLUDE_FROM_ALL TRUE)
endfunction()
