# Fails when a source includes a header of a room its room may not use, so
# that the arrows between folders run one way. Each rule: a room, then the
# rooms (or single headers) beneath it, by commas. A room without a rule is
# not held. Run as: cmake -DSOURCE_DIR=... -P room_arrows.cmake
cmake_policy(SET CMP0007 NEW)
set(rules
  "abi|"
  "ini|abi"
  "platform|abi,ini"
  "settings|abi,ini,platform"
  "controller|abi,settings"
  "plugin|abi,controller,settings"
  "os|abi,ini/encoding.h,po/messages.h"
  "recording|abi"
  # The message catalogue knows nothing of what it is used for.
  "po|"
  "recorder|abi,ini,os,po/messages.h,recording,settings/keys.h,settings/slot_map.h,settings/slot_map_files.h"
  # The desk's model is beneath every other room of the host.
  "host/model|abi,po/messages.h,settings/slot_map.h"
  "host/report|abi,host/model,po/messages.h,settings/slot_map.h"
  "host/load|abi,os,po/messages.h"
)
set(problems "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  string(REPLACE "," ";" parts "${parts}")
  list(POP_FRONT parts room)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
  foreach(source IN LISTS sources)
    # A room's tests are its users, not part of it.
    if(source MATCHES "/tests/")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(header MATCHES "^${room}/" OR NOT EXISTS ${SOURCE_DIR}/${header})
        continue()
      endif()
      set(allowed FALSE)
      foreach(below IN LISTS parts)
        if(header STREQUAL below OR header MATCHES "^${below}/")
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        string(APPEND problems "\n  ${source}: ${header} is not beneath ${room}/")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "includes against the arrows between folders:${problems}")
endif()
