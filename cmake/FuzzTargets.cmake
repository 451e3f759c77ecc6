# What each fuzz target is made of, for the libFuzzer build and for the
# ordinary build that replays the committed inputs.
set(DOORCTL_FUZZ_TARGETS ini ini_files controller recording scenario)
set(DOORCTL_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)

# The corpus a target starts from: the file target shares the in-memory one's.
function(doorctl_fuzz_corpus name out)
  if(name STREQUAL ini_files)
    set(name ini)
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(doorctl_fuzz_sources target name)
  target_sources(${target} PRIVATE ${DOORCTL_FUZZ_DIR}/${name}_fuzzer.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${DOORCTL_FUZZ_DIR})
  if(name STREQUAL ini)
    target_sources(${target} PRIVATE ${DOORCTL_LOGIC_SOURCES} ${DOORCTL_FUZZ_DIR}/profile_memory.cpp)
    target_link_libraries(${target} PRIVATE doorctl_ini atshost_lint)
  elseif(name STREQUAL ini_files)
    target_link_libraries(${target} PRIVATE doorctl_core atshost_lint)
  elseif(name STREQUAL scenario)
    # atshost's own parts over the native plugin, loaded as atshost loads it
    # (the libFuzzer build's copy is uninstrumented: fuzz/CMakeLists.txt).
    set(plugin doorctl)
    if(TARGET doorctl_fuzz_plugin)
      set(plugin doorctl_fuzz_plugin)
    endif()
    target_link_libraries(${target} PRIVATE atshost_lib)
    target_compile_definitions(${target} PRIVATE DOORCTL_PLUGIN_PATH="$<TARGET_FILE:${plugin}>")
    add_dependencies(${target} ${plugin})
  elseif(name STREQUAL recording)
    # The recording reader has nothing to do with the plugin's sources.
    target_link_libraries(${target} PRIVATE doorctl_recording)
  else()
    target_link_libraries(${target} PRIVATE doorctl_exports doorctl_core)
  endif()
endfunction()
