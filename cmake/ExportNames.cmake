# The sixteen entry points, read from the one list of them in abi/exports.h,
# so the export tables and the checks on them cannot drift from the header.
# Usable from a project and from a `cmake -P` script.
set(DOORCTL_EXPORTS_HEADER "${CMAKE_CURRENT_LIST_DIR}/../abi/exports.h")

function(doorctl_export_names out)
  # Read whole: the macro's lines end in backslashes, which a CMake list
  # would take as escapes.
  file(READ "${DOORCTL_EXPORTS_HEADER}" text)
  string(REGEX MATCHALL "\n    X\\([A-Za-z]+\\)" entries "${text}")
  set(names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*X\\(([A-Za-z]+)\\)" "\\1" name "${entry}")
    list(APPEND names "${name}")
  endforeach()
  list(LENGTH names count)
  if(NOT count EQUAL 16)
    message(FATAL_ERROR "abi/exports.h lists ${count} entry points, not 16: ${names}")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Writes the module-definition file (Windows) and the version script (ELF)
# that leave exactly those names in the library.
function(doorctl_write_export_tables def_file map_file)
  doorctl_export_names(names)
  set(def "; Generated from abi/exports.h. The sixteen entry points, undecorated on\n")
  string(APPEND def "; every architecture (the 32-bit functions are __stdcall, whose decorated\n")
  string(APPEND def "; names the host would not find).\nLIBRARY doorctl\nEXPORTS\n")
  set(map "/* Generated from abi/exports.h. */\n{\n  global:\n")
  foreach(name IN LISTS names)
    string(APPEND def "    ${name}\n")
    string(APPEND map "    ${name};\n")
  endforeach()
  string(APPEND map "  local: *;\n};\n")
  file(CONFIGURE OUTPUT "${def_file}" CONTENT "${def}" @ONLY)
  file(CONFIGURE OUTPUT "${map_file}" CONTENT "${map}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOORCTL_EXPORTS_HEADER}")
endfunction()
