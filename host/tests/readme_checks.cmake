# The README's list of validate checks is what `atshost validate --list`
# prints: the block after its "The checks" line, with its indentation.
#   cmake -DCOMMAND=a|b|c -DREADME=path -P readme_checks.cmake
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE listed ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${command}: exit status ${rc}\n${listed}${err}")
endif()
file(READ "${README}" readme)
string(FIND "${readme}" "The checks (`atshost validate --list`):\n\n  ```\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README}: no list of the checks after \"The checks (`atshost validate --list`):\"")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
string(REGEX MATCH "\n  ```\n(.*)" block "${rest}")
set(block "${CMAKE_MATCH_1}")
string(FIND "${block}" "  ```" end)
string(SUBSTRING "${block}" 0 ${end} block)
string(REGEX REPLACE "(^|\n)  " "\\1" block "${block}")
string(REPLACE "\r\n" "\n" listed "${listed}")
if(NOT block STREQUAL listed)
  message(FATAL_ERROR "The README's list of checks differs from validate --list:\n"
    "--- README.md\n${block}--- atshost validate --list\n${listed}")
endif()
