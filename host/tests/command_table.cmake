# Every command `atshost --help` lists, from the command table, answers its
# own --help with exit 0 and the same synopsis: main dispatches each entry,
# and none is an "unknown command".
#   cmake -DCOMMAND=a|b -P command_table.cmake
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "atshost --help: exit status ${rc}\n${out}${err}")
endif()
# "  run PLUGIN SCENARIO [--format ...]": one line per command; the summaries
# below them are indented further.
string(REGEX MATCHALL "\n  [a-z][^\n]*" lines "${out}")
list(LENGTH lines count)
if(count LESS 2)
  message(FATAL_ERROR "atshost --help lists ${count} commands:\n${out}")
endif()
set(problems "")
foreach(line IN LISTS lines)
  string(SUBSTRING "${line}" 3 -1 synopsis)
  string(REGEX MATCH "^[^ ]+" name "${synopsis}")
  execute_process(COMMAND ${command} ${name} --help
                  RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE err)
  string(REPLACE "\r" "" help "${help}")
  string(FIND "${help}" "usage: atshost ${synopsis}\n" at)
  if(NOT rc EQUAL 0 OR NOT at EQUAL 0 OR NOT err STREQUAL "")
    string(APPEND problems "atshost ${name} --help: exit status ${rc}, expected 0 and a first "
                           "line of \"usage: atshost ${synopsis}\":\n${help}${err}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${count} commands, each answering its --help")
