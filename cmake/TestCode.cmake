# Test programs, the plugins built to misbehave and the tools the tests drive
# are compiled for a quick build, not for speed: what the tests time or count
# is the product's code, which keeps its own flags. -Og keeps them
# debuggable and takes under half the compile time of -O2.
#   include(TestCode)   at the top of a folder of tests
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT EMSCRIPTEN)
  add_compile_options(-Og)
endif()
