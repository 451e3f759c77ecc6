# Runs the recording proxy as it stands in a train's folder: atsrec.ini
# naming the plugin, the plugin and its own settings file beside it (which
# binds ReOpen, unbound by default), and a scenario that presses ReOpen.
#   -DHOST=cmd|... -DPLUGIN=file -DPROXY=file -DSCENARIO=file -DFOLDER=dir
string(REPLACE "|" ";" host "${HOST}")
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${PLUGIN}" "${PROXY}" DESTINATION "${FOLDER}")
get_filename_component(plugin_name "${PLUGIN}" NAME)
get_filename_component(plugin_stem "${PLUGIN}" NAME_WE)
get_filename_component(proxy_name "${PROXY}" NAME)
file(WRITE "${FOLDER}/atsrec.ini" "[atsrec]\r\nPlugin=${plugin_name}\r\nFolder=recordings\r\n")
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
