# The desk's memory on a long recording: a drive of FRAMES frames made by
# atsrec_long_recording; replay and convert each stay under LIMIT_MB
# however long the drive (they walk the file a block at a time), and the
# replay finds no divergence.
#   cmake -DFOLDER=... -DGENERATE=... -DPEAK=... -DHOST=... -DPLUGIN=...
#         -DSCENARIO=... -DFRAMES=n -DLIMIT_MB=n -P memory.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
# The plugin in a folder of its own: driving it in place writes its settings beside it.
file(COPY ${PLUGIN} DESTINATION ${FOLDER})
get_filename_component(name ${PLUGIN} NAME)
set(plugin ${FOLDER}/${name})
set(recording ${FOLDER}/long.atsrec)
execute_process(COMMAND ${GENERATE} ${plugin} ${SCENARIO} ${FRAMES} ${recording}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "atsrec_long_recording exited ${rc}:\n${out}${err}")
endif()
foreach(command replay convert)
  if(command STREQUAL "replay")
    set(args replay ${recording} --plugin ${plugin})
  else()
    set(args convert ${recording} -o ${FOLDER}/long.scn)
  endif()
  execute_process(COMMAND ${PEAK} ${LIMIT_MB} ${HOST} ${args}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "atshost ${command} of ${FRAMES} frames: ${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "atshost ${command} of ${FRAMES} frames exited ${rc} (1: over ${LIMIT_MB} MB):\n${out}${err}")
  endif()
endforeach()
if(NOT err MATCHES "scenario of ${FRAMES} frames written")
  message(FATAL_ERROR "convert did not write every frame:\n${err}")
endif()
