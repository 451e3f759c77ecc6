# Runs the recording proxy as it stands in a train's folder: atsrec.ini
# naming the plugin, the plugin and its own settings file beside it (which
# binds ReOpen, unbound by default), and a scenario that presses ReOpen.
#   -DHOST=cmd|... -DPLUGIN=file -DPROXY=file -DSCENARIO=file -DFOLDER=dir
#   [-DNAME=ソ表.dll -DCP932=1]: the plugin under another name, and atsrec.ini
#   saved in Shift_JIS (by the C library's iconv), as a Japanese editor saves it
#   [-DNO_SECTION=1]: atsrec.ini with no [atsrec] header, which the proxy
#   takes all the same (its keys are one list, whatever the sections)
string(REPLACE "|" ";" host "${HOST}")
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${PROXY}" DESTINATION "${FOLDER}")
get_filename_component(plugin_name "${PLUGIN}" NAME)
if(NAME)
  set(plugin_name "${NAME}")
endif()
file(COPY_FILE "${PLUGIN}" "${FOLDER}/${plugin_name}")
string(REGEX REPLACE "[.][^.]*$" "" plugin_stem "${plugin_name}")
get_filename_component(proxy_name "${PROXY}" NAME)
set(ini "[atsrec]\r\nPlugin=${plugin_name}\r\nFolder=recordings\r\n")
if(NO_SECTION)
  set(ini "Plugin=${plugin_name}\r\nFolder=recordings\r\n")
endif()
if(CP932)
  file(WRITE "${FOLDER}/atsrec.ini.utf8" "${ini}")
  execute_process(COMMAND iconv -f UTF-8 -t CP932 INPUT_FILE "${FOLDER}/atsrec.ini.utf8"
                  OUTPUT_FILE "${FOLDER}/atsrec.ini" RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(REMOVE "${FOLDER}/atsrec.ini.utf8")
  file(READ "${FOLDER}/atsrec.ini" hex HEX)
  if(NOT rc EQUAL 0 OR NOT hex MATCHES "^(..)*(8[1-9a-f]|9.|e.)5c")
    message(FATAL_ERROR "no Shift_JIS atsrec.ini with a trail byte 0x5C (iconv: ${rc} ${err}): ${hex}")
  endif()
else()
  file(WRITE "${FOLDER}/atsrec.ini" "${ini}")
endif()
file(WRITE "${FOLDER}/${plugin_stem}.ini" "[Key]\r\nReOpen=A1\r\n")
execute_process(COMMAND ${host} run "${FOLDER}/${proxy_name}" "${SCENARIO}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
set(problems "")
if(NOT rc STREQUAL "0")
  string(APPEND problems "exit status ${rc}, expected 0\n")
endif()
foreach(re
    "is the recording proxy: run as in the train's folder, with its [^\n]*atsrec.ini and the plugin it names, ${plugin_name}, with [^\n]*${plugin_stem}.ini"
    "KeyDown.1.  A1 = ReOpen"
    "atsrec.log, written beside the plugin during the run:\n  [^\n]*recording ${plugin_name} to "
    "1 expectation met")
  if(NOT all MATCHES "${re}")
    string(APPEND problems "output lacks: ${re}\n")
  endif()
endforeach()
if(all MATCHES "no atsrec.ini|cannot load")
  string(APPEND problems "output has: ${CMAKE_MATCH_0}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- output:\n${all}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
