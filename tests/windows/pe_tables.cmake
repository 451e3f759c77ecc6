# Fails unless the DLL exports exactly the sixteen entry points, undecorated,
# and imports from nothing but KERNEL32 and the C runtime (msvcrt or the
# api-ms-win-crt-* set), so it loads on any Windows without extra DLLs.
# With STDCALL=ON (32-bit) each entry point must also be __stdcall, which
# its symbol shows as Name@bytes.
# Run as: cmake -DOBJDUMP=... -DNM=... -DDLL=... [-DSTDCALL=ON] -P pe_tables.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${DLL}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(exports "")
set(imports "")
set(in_names OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names ON)
  elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names OFF)
  endif()
  if(line MATCHES "^\tDLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(problems "")
set(expected DoorClose DoorOpen Dispose Elapse GetPluginVersion HornBlow Initialize KeyDown KeyUp
             Load SetBeaconData SetBrake SetPower SetReverser SetSignal SetVehicleSpec)
list(SORT expected)
list(SORT exports)
if(NOT exports STREQUAL expected)
  string(APPEND problems "exports: ${exports}\nexpected: ${expected}\n")
endif()

if(NOT imports)
  string(APPEND problems "no import table found\n")
endif()
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" name)
  if(NOT name MATCHES "^(kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
    string(APPEND problems "imports from ${dll}, which is not a system DLL\n")
  endif()
endforeach()

if(STDCALL)
  execute_process(COMMAND ${NM} --defined-only ${DLL} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} failed on ${DLL}")
  endif()
  foreach(name IN LISTS expected)
    if(NOT symbols MATCHES " T _${name}@[0-9]+\n")
      string(APPEND problems "${name} is not __stdcall (no _${name}@bytes symbol)\n")
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "${DLL}:\n${problems}")
endif()
message(STATUS "${DLL}: the sixteen entry points; imports ${imports}")
