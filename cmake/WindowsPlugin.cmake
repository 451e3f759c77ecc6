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
