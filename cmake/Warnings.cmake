# Warnings are errors on every compiler that builds the project. The same
# options keep the checkout's folder out of the binaries: __FILE__ and the
# like name a file from the project's root, so a build in another folder
# gives the same bytes.
function(doorctl_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /permissive-)
  else()
    get_filename_component(root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
      "-fmacro-prefix-map=${root}/=")
  endif()
endfunction()
