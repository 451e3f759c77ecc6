# The programs and DLLs the Windows zip holds are linked as they ship in
# every MinGW build, the test presets' too: stripped (their debug info is of
# no use to a vehicle author) and without a link time in the PE header (an
# incremental build then gives what a clean one does). So the binaries the
# Wine tests run are byte for byte the ones scripts/package.sh zips.
#   doorctl_shipped_binary(TARGET)
function(doorctl_shipped_binary target)
  if(MINGW)
    target_link_options(${target} PRIVATE -s LINKER:--no-insert-timestamp)
  endif()
endfunction()
