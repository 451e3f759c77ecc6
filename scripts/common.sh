# Sourced by the scripts here and by each CI step in scripts/ci.d/:
#   source "$(dirname "$0")/common.sh"
# Makes the project's root the working folder and fixes the environment the
# builds and tests see, so that they behave the same whatever the caller's is;
# gives `needs`, `timed_step` and `build_preset`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# One locale everywhere (the C library's built-in UTF-8 one): Wine takes the
# Windows code page from it, and sort and grep their collation. Variables a
# caller may carry that would change what the builds make or the tests do:
# compilers and flags CMake picks up on a first configure, CMake's and make's
# own, GoogleTest's (a filter, repeats, shuffling), Wine's (an architecture,
# another server), a display Wine would open, preloaded libraries.
export LC_ALL=C.UTF-8
unset LANG LANGUAGE
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS RC RCFLAGS
unset CMAKE_GENERATOR CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET CMAKE_TOOLCHAIN_FILE \
  CMAKE_BUILD_TYPE CMAKE_PREFIX_PATH CMAKE_EXPORT_COMPILE_COMMANDS CMAKE_BUILD_PARALLEL_LEVEL \
  CMAKE_CONFIG_TYPE CTEST_PARALLEL_LEVEL CTEST_OUTPUT_ON_FAILURE MAKEFLAGS MFLAGS
unset "${!GTEST_@}" "${!WINE@}" DISPLAY WAYLAND_DISPLAY LD_PRELOAD LD_LIBRARY_PATH
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS VALGRIND_OPTS
# A caller's TMPDIR may name a folder that is not there.
[[ -n ${TMPDIR:-} && -d ${TMPDIR:-} && -w ${TMPDIR:-} ]] || export TMPDIR=/tmp

jobs=$(nproc)

# needs GROUP...: installs what is missing of those groups of
# scripts/packages.txt (or says how, when not root, and fails).
needs() { scripts/install-deps.sh "$@"; }

# timed_step: from here on, the script ends with one line naming it with its
# outcome and wall time, and removes its scratch folder, "$scratch".
timed_step() {
  step_name=$(basename "$0" .sh)
  step_start=$SECONDS
  scratch=$(mktemp -d "$TMPDIR/doorctl-$step_name.XXXXXX")
  # What the step's programs leave in the temporary folder (the folder a run
  # keeps when its plugin hangs or crashes) goes with the step.
  export TMPDIR=$scratch
  trap 'timed_step_end $?' EXIT
}
timed_step_end() {
  rm -rf "$scratch"
  local took=$((SECONDS - step_start))
  if [[ $1 -eq 0 ]]; then
    echo "== step $step_name: passed in $took s"
  else
    echo "== step $step_name: FAILED (exit $1) after $took s"
  fi
}

# build_preset PRESET [CMAKE_ARGUMENT...] [-- TARGET...]: configures a preset
# (with the arguments given) and builds it, or only the targets named. Cheap
# when the build folder is up to date.
build_preset() {
  local preset=$1
  shift
  local args=()
  while [[ $# -gt 0 && $1 != -- ]]; do
    args+=("$1")
    shift
  done
  [[ $# -gt 0 ]] && shift
  cmake --preset "$preset" "${args[@]}" >/dev/null
  if [[ $# -gt 0 ]]; then
    cmake --build --preset "$preset" -j "$jobs" --target "$@"
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
}
