# The Windows parts of the plugin DLL: its entry routine, the export list,
# the version resource and, with MinGW, a runtime linked in statically so the
# DLL needs nothing beyond the system's own libraries.
enable_language(RC)

target_sources(doorctl PRIVATE
  ${PROJECT_SOURCE_DIR}/plugin/entry_win32.cpp
  ${PROJECT_BINARY_DIR}/doorctl.def
  ${PROJECT_SOURCE_DIR}/plugin/version.rc)
set_source_files_properties(${PROJECT_SOURCE_DIR}/plugin/version.rc PROPERTIES
  COMPILE_DEFINITIONS
  "DOORCTL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};DOORCTL_VERSION_MINOR=${PROJECT_VERSION_MINOR};DOORCTL_VERSION_PATCH=${PROJECT_VERSION_PATCH}")

if(MINGW)
  # libgcc, libstdc++ and winpthread inside the DLL. The .def names the
  # 32-bit __stdcall functions without their @n suffix; say that this is
  # meant, so the linker does not warn about each one.
  target_link_options(doorctl PRIVATE -static
    $<$<STREQUAL:${CMAKE_SIZEOF_VOID_P},4>:LINKER:--enable-stdcall-fixup>)
endif()

if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  # Everything the plugin's code reaches is inside the DLL (the runtime is
  # linked in): the small code model reaches the run state and the settings
  # directly, where the default goes through a pointer to each (.refptr),
  # a load more on every access of the frame. Every program that links these
  # libraries links its runtime statically too (cmake/WineTesting.cmake).
  target_compile_options(doorctl_core PRIVATE -mcmodel=small)
  target_compile_options(doorctl_exports PRIVATE -mcmodel=small)
  target_compile_options(doorctl_ini PRIVATE -mcmodel=small)
endif()

if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # SSE2, which every processor a 32-bit Windows of this century runs on
  # has: the frame copies its runs of adjacent slots eight and sixteen bytes
  # at a time and tests the speed without the x87 stack. A 32-bit caller
  # keeps the stack aligned to 4 bytes only, so any function that wants
  # more aligns it itself.
  foreach(target doorctl_core doorctl_exports doorctl_ini)
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse -mincoming-stack-boundary=2
      -mpreferred-stack-boundary=2)
  endforeach()
endif()
