# Puts the page together: the template's <!-- inline NAME --> lines become the
# file NAME from the page folder (styles and scripts) or, for "module.wasm"
# and "module", the WebAssembly binary and the module's loader, each
# gzip-compressed and base64-encoded, as CAB_WASM_GZ and CAB_LOADER_GZ (the
# page unpacks them itself: the loader is 86 KB as it stands, 30 KB so), each
# inside its element. The result opens from disk with nothing beside it.
file(READ ${TEMPLATE} page)
string(REGEX MATCHALL "<!-- inline [a-z_.]+ -->" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "<!-- inline ([a-z_.]+) -->" "\\1" name "${marker}")
  if(name STREQUAL "module.wasm" OR name STREQUAL "module")
    if(name STREQUAL "module")
      set(file ${MODULE})
      set(constant CAB_LOADER_GZ)
    else()
      set(file ${MODULE_WASM})
      set(constant CAB_WASM_GZ)
    endif()
    # gzip is part of every Debian system, base64 of coreutils; -n keeps the
    # page the same from build to build.
    execute_process(
      COMMAND sh -c "gzip -9 -n -c \"$1\" | base64 -w0" sh ${file}
      OUTPUT_VARIABLE encoded
      RESULT_VARIABLE failed)
    if(failed OR encoded STREQUAL "")
      message(FATAL_ERROR "could not compress ${file}")
    endif()
    set(content "const ${constant} = \"${encoded}\";\n")
  else()
    file(READ ${PAGE_DIR}/${name} content)
    # The scripts' comment lines stay in the sources: the page, which has a
    # size budget, carries the code alone.
    if(name MATCHES "\\.js$")
      string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" content "\n${content}")
    endif()
  endif()
  # A script may not hold its own end tag.
  string(REPLACE "</script" "<\\/script" content "${content}")
  if(name MATCHES "\\.css$")
    set(content "<style>\n${content}</style>")
  else()
    set(content "<script>\n${content}</script>")
  endif()
  string(REPLACE "${marker}" "${content}" page "${page}")
endforeach()
file(WRITE ${OUT} "${page}")
