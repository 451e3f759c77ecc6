# Runs one scenario twice, with the default slots and with a settings file
# that moves them, and checks that the two CSV timelines are the same once
# the slot numbers are taken out: the moved run's rows name the same
# meanings, with the same values, at the same times. A meaning the file
# writes nowhere is taken out of the default run's rows too.
#   cmake -DCOMMAND=a|b|c -DSETTINGS=moved.ini -DOFF=panel,238 -P same_timeline.cmake
cmake_policy(VERSION 3.20)
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} --format csv RESULT_VARIABLE rc0 OUTPUT_VARIABLE plain ERROR_VARIABLE err0)
execute_process(COMMAND ${command} --format csv --settings ${SETTINGS}
                RESULT_VARIABLE rc1 OUTPUT_VARIABLE moved ERROR_VARIABLE err1)
if(NOT rc0 STREQUAL "0" OR NOT rc1 STREQUAL "0")
  message(FATAL_ERROR "exit status ${rc0} and ${rc1}, expected 0 and 0\n"
                      "--- ${command} --format csv:\n${plain}${err0}\n"
                      "--- with --settings ${SETTINGS}:\n${moved}${err1}")
endif()
function(timeline csv skip out)
  string(REPLACE ";" "\\;" csv "${csv}")
  string(REPLACE "\n" ";" rows "${csv}")
  set(kept "")
  foreach(row IN LISTS rows)
    if(NOT skip STREQUAL "" AND row MATCHES "^[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,${skip},")
      continue()
    endif()
    # The ninth column is the slot.
    string(REGEX REPLACE "^([^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,[^,]*,)[^,]*," "\\1" row "${row}")
    list(APPEND kept "${row}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()
# The moved run says once, in a row of its own, which meaning it writes nowhere.
string(REGEX REPLACE ",.*" "" off_array "${OFF}")
if(NOT moved MATCHES "\n,not-written,,,,,,${off_array},,,")
  message(FATAL_ERROR "the moved run has no not-written row for ${OFF}:\n${moved}")
endif()
string(REGEX REPLACE "\n,not-written,[^\n]*" "" moved "${moved}")
timeline("${plain}" "${OFF}" a)
timeline("${moved}" "" b)
list(LENGTH a na)
list(LENGTH b nb)
if(na LESS 20)
  message(FATAL_ERROR "the default run gave only ${na} rows:\n${plain}")
endif()
if(NOT a STREQUAL b)
  foreach(i RANGE ${na})
    list(GET a ${i} ra)
    list(GET b ${i} rb)
    if(NOT ra STREQUAL rb)
      message(FATAL_ERROR "the timelines part at row ${i} (of ${na} and ${nb}):\n  default: ${ra}\n  moved:   ${rb}")
    endif()
  endforeach()
  message(FATAL_ERROR "the timelines differ in length: ${na} and ${nb} rows")
endif()
