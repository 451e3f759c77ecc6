# Tests of the Windows cross build run under the emulator that the mingw
# presets set: cmake/wine-run.sh with the build's own Wine prefix. A setup
# test starts the prefix's server, kept up for the whole run (so that no test
# meets a server that is ending, cmake/wine-run.sh), and creates the prefix
# before any other test starts, so tests run in parallel never race to create
# it; a cleanup test ends the server, so nothing of Wine outlives the run.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR
    "Windows tests of a cross build need CMAKE_CROSSCOMPILING_EMULATOR "
    "(the mingw-x64 and mingw-x86 presets set cmake/wine-run.sh), "
    "or DOORCTL_TESTS=OFF")
endif()

add_test(NAME wine_prefix_setup COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} start-server)
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix)
add_test(NAME wine_prefix_cleanup COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} stop-server)
set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)

# Test programs carry their C++ runtime, so Wine needs no search path into
# the cross toolchain.
if(MINGW)
  add_link_options(-static)
endif()

# One test per test program: each Wine start costs far more than a test
# case, so a whole GoogleTest program runs as one test. The ANSI code page is
# 1252 unless CODE_PAGE names another (cmake/wine-run.sh lists those it
# knows), whatever the caller's locale.
#   doorctl_wine_test(NAME COMMAND program [argument...] [CODE_PAGE n])
function(doorctl_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CODE_PAGE" "COMMAND")
  set(command ${arg_COMMAND})
  if(arg_CODE_PAGE)
    # The emulator comes first with its option, so CTest adds no other.
    list(POP_FRONT command program)
    if(TARGET ${program})
      set(program $<TARGET_FILE:${program}>)
    endif()
    set(command ${CMAKE_CROSSCOMPILING_EMULATOR} --code-page ${arg_CODE_PAGE} ${program} ${command})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
endfunction()
