# Puts the page together: the template's <!-- inline NAME --> lines become the
# file NAME from the page folder (styles and scripts) or, for "module", the
# module's loader, each inside its element; "module.wasm" becomes the
# WebAssembly binary, gzip-compressed and base64-encoded, as CAB_WASM_GZ. The
# result opens from disk with nothing beside it.
file(READ ${TEMPLATE} page)
string(REGEX MATCHALL "<!-- inline [a-z_.]+ -->" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "<!-- inline ([a-z_.]+) -->" "\\1" name "${marker}")
  if(name STREQUAL "module.wasm")
    # gzip is part of every Debian system, base64 of coreutils; -n keeps the
    # page the same from build to build.
    execute_process(
      COMMAND sh -c "gzip -9 -n -c \"$1\" | base64 -w0" sh ${MODULE_WASM}
      OUTPUT_VARIABLE encoded
      RESULT_VARIABLE failed)
    if(failed OR encoded STREQUAL "")
      message(FATAL_ERROR "could not compress ${MODULE_WASM}")
    endif()
    set(content "const CAB_WASM_GZ = \"${encoded}\";\n")
  elseif(name STREQUAL "module")
    file(READ ${MODULE} content)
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
