# Puts the page together: the template's <!-- inline NAME --> lines become the
# file NAME from the page folder (styles and scripts) or, for "module", the
# module with its WebAssembly embedded, each inside its element. The result
# opens from disk with nothing beside it.
file(READ ${TEMPLATE} page)
string(REGEX MATCHALL "<!-- inline [a-z_.]+ -->" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "<!-- inline ([a-z_.]+) -->" "\\1" name "${marker}")
  if(name STREQUAL "module")
    file(READ ${MODULE} content)
  else()
    file(READ ${PAGE_DIR}/${name} content)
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
