# The desk's memory on a long drive: a recording of FRAMES frames made by
# atsrec_long_recording, which replay, dump and convert each go through under
# LIMIT_MB however long the drive (they walk the file a block at a time, and
# dump keeps the changes, not the frames), the replay finding no divergence;
# and run, with and without --record, of a scenario of RUN_FRAMES frames
# under the same limit (it keeps what changes, not every frame: before, a
# frame each took some 200 bytes, 300 with --record).
#   cmake -DFOLDER=... -DGENERATE=... -DPEAK=... -DHOST=... -DPLUGIN=... -DPROXY=...
#         -DSCENARIO=... -DFRAMES=n -DRUN_FRAMES=n -DLIMIT_MB=n -P memory.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
# The plugin in a folder of its own: driving it in place writes its settings
# beside it; the proxy beside it for --record.
file(COPY ${PLUGIN} ${PROXY} DESTINATION ${FOLDER})
get_filename_component(name ${PLUGIN} NAME)
set(plugin ${FOLDER}/${name})
set(recording ${FOLDER}/long.atsrec)
execute_process(COMMAND ${GENERATE} ${plugin} ${SCENARIO} ${FRAMES} ${recording}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "atsrec_long_recording exited ${rc}:\n${out}${err}")
endif()
# A quiet drive: a start, a ramp, then the same speed for the rest.
math(EXPR held "${RUN_FRAMES} * 16 - 100000")
file(WRITE ${FOLDER}/long.scn "title A long drive\nstep 16ms\ndoor close\nreverser 1\npower 4\n"
     "run 100s from 0 to 60\nrun ${held}ms\npower 0\nbrake 3\nrun 1s\n")
set(convert_err "")
foreach(command replay dump convert run run-record)
  set(output ${FOLDER}/${command}.out)
  if(command STREQUAL "replay")
    set(args replay ${recording} --plugin ${plugin})
  elseif(command STREQUAL "dump")
    set(args dump ${recording} --format csv)
  elseif(command STREQUAL "convert")
    set(args convert ${recording} -o ${FOLDER}/converted.scn)
  elseif(command STREQUAL "run")
    set(args run ${plugin} ${FOLDER}/long.scn --format csv)
  else()
    set(args run ${plugin} ${FOLDER}/long.scn --format csv --record ${FOLDER}/run.atsrec)
  endif()
  execute_process(COMMAND ${PEAK} ${LIMIT_MB} ${HOST} ${args}
                  RESULT_VARIABLE rc OUTPUT_FILE ${output} ERROR_VARIABLE err)
  file(STRINGS ${output} peak REGEX "^peak memory")
  message(STATUS "atshost ${command}: ${peak}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "atshost ${command} exited ${rc} (1: over ${LIMIT_MB} MB):\n${peak}\n${err}")
  endif()
  if(command STREQUAL "convert")
    set(convert_err "${err}")
  endif()
endforeach()
if(NOT convert_err MATCHES "scenario of ${FRAMES} frames written")
  message(FATAL_ERROR "convert did not write every frame:\n${convert_err}")
endif()
