# Fails unless the library's dynamic symbol table defines exactly the sixteen
# entry points. Run as: cmake -DNM=... -DLIBRARY=... -P exported_symbols.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
                OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ ]+" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected DoorClose DoorOpen Dispose Elapse GetPluginVersion HornBlow Initialize KeyDown KeyUp
             Load SetBeaconData SetBrake SetPower SetReverser SetSignal SetVehicleSpec)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
message(STATUS "exactly the sixteen entry points are exported")
