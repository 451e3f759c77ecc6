#!/usr/bin/env bash
# The whole native test suite once more, every test under Valgrind's memcheck:
# any memory error, or a leak of definitely or indirectly lost memory, fails
# the test. Builds the native preset with its tests first (cheap when
# scripts/ci.d/10-native.sh has just built it).
# Mismatched new/delete reports are off: the allocation-counting test replaces
# the global operator new and delete, which memcheck then misattributes; the
# asan preset checks mismatches instead.
#   scripts/ci.d/40-valgrind.sh [BUILD-DIR]   another native-kind build folder, as it is
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests valgrind
root=$(pwd)
build=$root/${1:-build/native}
if [[ $# -eq 0 ]]; then
  build_preset native -DDOORCTL_TESTS=ON >/dev/null
fi
script=$scratch/memcheck.cmake
cat >"$script" <<CMAKE
set(CTEST_SOURCE_DIRECTORY "$root")
set(CTEST_BINARY_DIRECTORY "$build")
set(CTEST_SITE "ci")
set(CTEST_BUILD_NAME "valgrind")
set(CTEST_MEMORYCHECK_TYPE Valgrind)
set(CTEST_MEMORYCHECK_COMMAND "$(command -v valgrind)")
set(CTEST_MEMORYCHECK_COMMAND_OPTIONS "--error-exitcode=97 --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --child-silent-after-fork=no --num-callers=30 --show-mismatched-frees=no")
ctest_start(Experimental QUIET)
ctest_memcheck(PARALLEL_LEVEL $jobs RETURN_VALUE failed DEFECT_COUNT defects OUTPUT_JUNIT "$build/Testing/valgrind.xml")
message("memcheck: tests failed: \${failed}, defects: \${defects}")
if(NOT failed EQUAL 0 OR NOT defects EQUAL 0)
  message(FATAL_ERROR "Valgrind found errors; logs in $build/Testing/Temporary/MemoryChecker.*.log")
endif()
CMAKE
rm -rf "$build/Testing/Temporary"/MemoryChecker.*.log
status=0
timeout 1500 ctest -S "$script" --output-on-failure || status=$?
if [[ $status -ne 0 ]]; then
  # Name each test that Valgrind faulted, with the start of its report.
  for log in "$build"/Testing/Temporary/MemoryChecker.*.log; do
    [[ -e $log ]] || continue
    grep -qE 'ERROR SUMMARY: [1-9]' "$log" || continue
    echo "== $(grep -m1 'Command:' "$log" | sed 's/.*Command: //')"
    grep -m1 -A12 -E '^==[0-9]+== ([A-Z].*(Invalid|uninitialised|Mismatched|overlap|free)|.*(definitely|indirectly) lost in)' "$log" || true
  done
fi
exit $status
