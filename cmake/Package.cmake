# What the Windows release zip holds: its install rules, which stage the
# package's folder (scripts/package.sh installs them and zips the result).
# Included by packaging/CMakeLists.txt, which gives:
#   DOORCTL_X64_DIR, DOORCTL_X86_DIR  build folders holding doorctl.dll
#   DOORCTL_ATSHOST                   the 64-bit atshost.exe to ship (optional); with
#                                     it the 32-bit one ships too:
#   DOORCTL_ATSHOST_X86               the 32-bit atshost.exe (default: host/atshost.exe
#                                     in DOORCTL_X86_DIR)
#   DOORCTL_CAB_PAGE                  the desk cab's cab.html to ship (optional)
# The zip unpacks into one folder, doorctl-VERSION/, holding x64/doorctl.dll,
# x86/doorctl.dll, doorctl.ini, x64/atsrec.dll, x86/atsrec.dll and atsrec.ini
# (the recording proxy), manual.md (+ images/), recording.md (the recordings'
# format, for tool writers), README.txt, their Japanese versions manual.ja.md,
# recording.ja.md and README.ja.txt, CHANGELOG.md,
# LICENSE.txt and, when given, x64/atshost.exe and x86/atshost.exe with the
# bundled scenarios and scenarios.md, scenarios.ja.md (each atshost loads the
# DLL of its own architecture only) and the
# desk cab's cab.html. Every text file has CR LF line ends, as Windows editors
# expect.
get_filename_component(doorctl_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(doorctl_top doorctl-${PROJECT_VERSION})

# Installs a text file with CR LF line ends (NAME: its name in the zip).
function(doorctl_install_text file destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME" "")
  get_filename_component(name "${file}" NAME)
  if(arg_NAME)
    set(name "${arg_NAME}")
  endif()
  file(READ "${file}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/crlf/${destination}/${name}")
  file(WRITE "${out}" "${text}")
  install(FILES "${out}" DESTINATION "${doorctl_top}/${destination}")
endfunction()

foreach(arch x64 x86)
  string(TOUPPER ${arch} ARCH)
  set(dir "${DOORCTL_${ARCH}_DIR}")
  set(dll "${dir}/doorctl.dll")
  if(NOT dir OR NOT EXISTS "${dll}")
    message(FATAL_ERROR "DOORCTL_${ARCH}_DIR must be a build folder holding doorctl.dll (got \"${dir}\")")
  endif()
  install(FILES "${dll}" DESTINATION ${doorctl_top}/${arch})
  # The recording proxy an author puts in the plugin's place to record a drive.
  set(proxy "${dir}/recorder/atsrec.dll")
  if(NOT EXISTS "${proxy}")
    message(FATAL_ERROR "DOORCTL_${ARCH}_DIR holds no recorder/atsrec.dll: build the atsrec target there")
  endif()
  install(FILES "${proxy}" DESTINATION ${doorctl_top}/${arch})
endforeach()
doorctl_install_text(${doorctl_root}/recorder/atsrec.ini .)

doorctl_install_text(${doorctl_root}/packaging/doorctl.ini .)
doorctl_install_text(${doorctl_root}/docs/manual.md .)
# Beside the manual, which refers to it by this name.
doorctl_install_text(${doorctl_root}/docs/recording.md .)
# The Japanese documents beside the English ones, named NAME.ja.EXT; they share
# the pictures.
doorctl_install_text(${doorctl_root}/docs/manual.ja.md .)
doorctl_install_text(${doorctl_root}/docs/recording.ja.md .)
if(EXISTS ${doorctl_root}/docs/images)
  install(DIRECTORY ${doorctl_root}/docs/images DESTINATION ${doorctl_top} FILES_MATCHING PATTERN "*.png")
endif()
doorctl_install_text(${doorctl_root}/CHANGELOG.md .)
# The desk cab (scripts/cab.sh builds it): the plugin in a web page, beside the
# manual that links to it.
if(DOORCTL_CAB_PAGE)
  if(NOT EXISTS "${DOORCTL_CAB_PAGE}")
    message(FATAL_ERROR "DOORCTL_CAB_PAGE does not exist: ${DOORCTL_CAB_PAGE}")
  endif()
  doorctl_install_text("${DOORCTL_CAB_PAGE}" .)
endif()
doorctl_install_text(${doorctl_root}/LICENSE . NAME LICENSE.txt)

set(DOORCTL_README_HOST "")
if(DOORCTL_ATSHOST)
  if(NOT DOORCTL_ATSHOST_X86)
    # A 32-bit simulator's author replays and validates the x86 DLL with it.
    set(DOORCTL_ATSHOST_X86 "${DOORCTL_X86_DIR}/host/atshost.exe")
  endif()
  foreach(doorctl_host IN ITEMS "x64|${DOORCTL_ATSHOST}" "x86|${DOORCTL_ATSHOST_X86}")
    string(REPLACE "|" ";" doorctl_host "${doorctl_host}")
    list(GET doorctl_host 0 arch)
    list(GET doorctl_host 1 exe)
    if(NOT EXISTS "${exe}")
      message(FATAL_ERROR "the ${arch} atshost.exe does not exist: ${exe}")
    endif()
    install(PROGRAMS "${exe}" DESTINATION ${doorctl_top}/${arch})
  endforeach()
  # The scenarios the manual's walk through a stop replays.
  file(GLOB doorctl_scenarios ${doorctl_root}/scenarios/*.scn)
  foreach(doorctl_scenario IN LISTS doorctl_scenarios)
    doorctl_install_text(${doorctl_scenario} scenarios)
  endforeach()
  set(doorctl_scenario_format "")
  set(doorctl_scenario_format_ja "")
  if(EXISTS ${doorctl_root}/docs/scenarios.md)
    doorctl_install_text(${doorctl_root}/docs/scenarios.md .)
    doorctl_install_text(${doorctl_root}/docs/scenarios.ja.md .)
    set(doorctl_scenario_format "; scenarios.md: their format")
    set(doorctl_scenario_format_ja "。書式は scenarios.ja.md")
    set(DOORCTL_README_SCENARIOS_JA "  scenarios.ja.md   the scenario format (シナリオの書式)\n")
    set(DOORCTL_README_SCENARIOS_EN "  scenarios.md      シナリオの書式\n")
  endif()
  string(CONCAT DOORCTL_README_HOST
    "  x64\\atshost.exe   test host for the 64-bit DLL, for instance\n"
    "                      x64\\atshost lint doorctl.ini\n"
    "                      x64\\atshost validate x64\\doorctl.dll\n"
    "                      x64\\atshost run x64\\doorctl.dll scenarios\\typical-stop.scn\n"
    "  x86\\atshost.exe   the same for the 32-bit DLL: x86\\atshost validate x86\\doorctl.dll\n"
    "  scenarios\\        sample stops for atshost run${doorctl_scenario_format}\n")
  string(CONCAT DOORCTL_README_HOST_JA
    "  x64\\atshost.exe   64 ビットの DLL 用のテストホスト。たとえば\n"
    "                      x64\\atshost lint doorctl.ini\n"
    "                      x64\\atshost validate x64\\doorctl.dll\n"
    "                      x64\\atshost run x64\\doorctl.dll scenarios\\typical-stop.scn\n"
    "  x86\\atshost.exe   32 ビットの DLL 用の同じもの: x86\\atshost validate x86\\doorctl.dll\n"
    "  scenarios\\        atshost run 用の停車のサンプル${doorctl_scenario_format_ja}\n")
endif()
# Windows readers open text files with Notepad: CRLF line ends, the inserted
# lines included, and a UTF-8 byte-order mark, since both lists hold Japanese
# and Notepad reads a file without one in the ANSI code page on older Windows.
# A line left empty by a part not shipped ends neither list.
string(ASCII 239 187 191 doorctl_utf8_mark)
foreach(doorctl_readme_name IN ITEMS README.txt README.ja.txt)
  configure_file(${doorctl_root}/packaging/${doorctl_readme_name}
                 ${CMAKE_CURRENT_BINARY_DIR}/lf/${doorctl_readme_name} @ONLY)
  file(READ ${CMAKE_CURRENT_BINARY_DIR}/lf/${doorctl_readme_name} doorctl_readme)
  string(REGEX REPLACE "\n\n+$" "\n" doorctl_readme "${doorctl_readme}")
  string(REPLACE "\n" "\r\n" doorctl_readme "${doorctl_readme}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${doorctl_readme_name} "${doorctl_utf8_mark}${doorctl_readme}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${doorctl_readme_name} DESTINATION ${doorctl_top})
endforeach()
