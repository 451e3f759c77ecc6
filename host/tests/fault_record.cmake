# A plugin that crashes or hangs under `atshost run --record`: the run exits
# 3 and says so, the recording reaches the requested path as far as it goes,
# and its replay makes every recorded frame and exits 3, saying where it ended.
#   -DHOST=cmd|... -DPLUGIN=file -DPROXY=file -DSCENARIO=file -DFOLDER=dir
#   -DRUN_MATCH=re|re -DREPLAY_MATCH=re|re [-DRUN_ARGS=a|b] [-DREPLAY_ARGS=a|b]
# The replay compares as many frames as the run says the recording holds.
string(REPLACE "|" ";" host "${HOST}")
foreach(v RUN_MATCH REPLAY_MATCH RUN_ARGS REPLAY_ARGS)
  string(REPLACE "|" ";" ${v} "${${v}}")
endforeach()
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${PLUGIN}" "${PROXY}" DESTINATION "${FOLDER}")
get_filename_component(plugin_name "${PLUGIN}" NAME)
set(plugin "${FOLDER}/${plugin_name}")
set(recording "${FOLDER}/fault.atsrec")

function(step name)
  execute_process(COMMAND ${host} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 120)
  if(NOT rc STREQUAL "3")
    message(FATAL_ERROR "atshost ${name} exited ${rc}, not 3:\n${out}${err}")
  endif()
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()
function(matches what text res)
  foreach(re IN LISTS res)
    if(NOT text MATCHES "${re}")
      message(FATAL_ERROR "${what} lacks \"${re}\":\n${text}")
    endif()
  endforeach()
endfunction()

step(run run "${plugin}" "${SCENARIO}" --record "${recording}" ${RUN_ARGS})
matches("the run's output" "${out}" "${RUN_MATCH};recording written to [^\n]*fault.atsrec: ")
if(NOT EXISTS "${recording}")
  message(FATAL_ERROR "no recording at ${recording}:\n${out}")
endif()
set(frames "")
if(out MATCHES "after frame ([0-9]+)")
  math(EXPR frames "${CMAKE_MATCH_1} + 1")
elseif(out MATCHES "without its end \\(([0-9]+) frames\\)")
  set(frames ${CMAKE_MATCH_1})
endif()
step(replay replay "${recording}" --plugin "${plugin}" ${REPLAY_ARGS})
matches("the replay's output" "${out}" "${REPLAY_MATCH}")
# (Unless the replay is stopped too, by the same hang.)
if(NOT frames STREQUAL "" AND out MATCHES "replayed against" AND
   NOT out MATCHES "(^|\n)${frames} frames? and [0-9]+ calls? replayed[^\n]*, 0 diverging frames")
  message(FATAL_ERROR "the replay does not make the recording's ${frames} frames:\n${out}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
