#!/usr/bin/env bash
# The whole native test suite once more, every test under Valgrind's memcheck:
# any memory error, or a leak of definitely or indirectly lost memory, fails
# the test. Builds the native preset with its tests first (cheap when
# scripts/ci.d/10-native.sh has just built it).
# The programs a test starts are checked too: the atshost and atsrec_drive
# processes that the tests' `cmake -P` scripts run. CMake itself, shells,
# Wine, Python and the binary tools are left out (--trace-children-skip):
# they are not ours, and Wine under memcheck would take hours. So are the
# children in which validate runs each check (their arguments hold --child):
# the checks drive the plugin through the same harness again and again, a
# full validate's fifteen of them would take two and a half minutes of
# memcheck per test, and atshost.validate.in-process runs a check inside the
# process that is followed. The write by which the plugins built to crash
# crash is the tests' point: tests/valgrind/intended-faults.supp suppresses
# it, and only it. Each process writes its own log (the
# wrapper below gives valgrind a %p in the name) and the logs of one test are
# joined into the one CTest reads, so no child overwrites its parent's report;
# a child with an error also exits 97, which fails the script's check of its
# exit status.
# The tests labelled "cost" time their work against doubled inputs: they are
# left out here, where a timing says nothing, and other tests check the same
# code for memory errors.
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
# CTest passes its log file last; each process of a test gets one of its own
# beside it, joined into CTest's when the test ends.
wrapper=$scratch/valgrind-each-process.sh
cat >"$wrapper" <<'SH'
#!/usr/bin/env bash
args=() log=
for a in "$@"; do
  if [[ -z $log && $a == --log-file=* ]]; then
    log=${a#--log-file=}
    args+=("--log-file=$log.pid%p")
  else
    args+=("$a")
  fi
done
status=0
valgrind "${args[@]}" || status=$?
if [[ -n $log ]]; then
  : >"$log"
  for each in "$log".pid*; do
    [[ -e $each ]] || continue
    cat "$each" >>"$log"
    rm -f "$each"
  done
fi
exit $status
SH
chmod +x "$wrapper"
skip='*/cmake,*/ctest,*/sh,*/bash,*/dash,*/env,*/timeout,*wine*,*python*,*pyenv*,*/nm,*/objdump,*/mount,*/umount,*/tar,*/rsvg-convert'
script=$scratch/memcheck.cmake
cat >"$script" <<CMAKE
set(CTEST_SOURCE_DIRECTORY "$root")
set(CTEST_BINARY_DIRECTORY "$build")
set(CTEST_SITE "ci")
set(CTEST_BUILD_NAME "valgrind")
set(CTEST_MEMORYCHECK_TYPE Valgrind)
set(CTEST_MEMORYCHECK_COMMAND "$wrapper")
set(CTEST_MEMORYCHECK_COMMAND_OPTIONS "--error-exitcode=97 --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --child-silent-after-fork=no --num-callers=30 --show-mismatched-frees=no --trace-children=yes --trace-children-skip=$skip --trace-children-skip-by-arg=--child --suppressions=$root/tests/valgrind/intended-faults.supp")
ctest_start(Experimental QUIET)
ctest_memcheck(PARALLEL_LEVEL $jobs EXCLUDE_LABEL cost RETURN_VALUE failed DEFECT_COUNT defects OUTPUT_JUNIT "$build/Testing/valgrind.xml")
message("memcheck: tests failed: \${failed}, defects: \${defects}")
if(NOT failed EQUAL 0 OR NOT defects EQUAL 0)
  message(FATAL_ERROR "Valgrind found errors; logs in $build/Testing/Temporary/MemoryChecker.*.log")
endif()
CMAKE
rm -rf "$build/Testing/Temporary"/MemoryChecker.*.log
status=0
timeout 1500 ctest -S "$script" --output-on-failure || status=$?
if [[ $status -ne 0 ]]; then
  # Name each process that Valgrind faulted (a test's or one it started),
  # with the start of its report.
  for log in "$build"/Testing/Temporary/MemoryChecker.*.log; do
    [[ -e $log ]] || continue
    for pid in $(sed -nE 's/^==([0-9]+)== ERROR SUMMARY: [1-9].*/\1/p' "$log"); do
      echo "== $(grep -m1 "^==$pid== Command:" "$log" | sed 's/.*Command: //')"
      grep "^==$pid==" "$log" |
        grep -m1 -A12 -E '^==[0-9]+== ([A-Z].*(Invalid|uninitialised|Mismatched|overlap|free)|.*(definitely|indirectly) lost in)' || true
    done
  done
fi
exit $status
