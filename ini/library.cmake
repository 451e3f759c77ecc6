# The INI scanner's library, doorctl_ini: how the profile functions see a
# settings file's text, and the UTF-8 encoding the desk's text decoder uses
# too. The top-level build and the package test's own build include it, so
# paths here do not lean on the including project.
get_filename_component(doorctl_ini_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
add_library(doorctl_ini STATIC
  ${doorctl_ini_root}/ini/encoding.cpp
  ${doorctl_ini_root}/ini/ini.cpp
  ${doorctl_ini_root}/ini/profile_text.cpp
)
target_include_directories(doorctl_ini PUBLIC ${doorctl_ini_root})
doorctl_warnings(doorctl_ini)
