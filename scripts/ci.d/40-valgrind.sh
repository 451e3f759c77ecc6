#!/usr/bin/env bash
# The whole native test suite once more, every test under Valgrind's memcheck:
# any memory error, or a leak of definitely or indirectly lost memory, fails
# the test. Builds the native preset with its tests first (cheap when
# scripts/ci.d/10-native.sh has just built it).
# The programs a test starts are checked too: the atshost and atsrec_drive
# processes that the tests' `cmake -P` and Python scripts run. CMake itself,
# shells, Wine, Python and the binary tools are left out: they are not ours,
# memcheck on CMake alone costs seconds a test, and Wine under memcheck would
# take hours. A test whose command is not one of this build's programs runs
# natively with a preloaded shim (scripts/memcheck/exec_shim.c) that starts
# each program of this build under Valgrind, with the same options; below
# that, Valgrind follows the children itself, less the same tools
# (--trace-children-skip). So are the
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
# The GoogleTest cases run in batches, one process for up to 40 cases of a
# program (scripts/memcheck/tests.py): Valgrind's start costs more than most
# cases, and a memory error or leak in any case still fails its batch.
# The tests labelled "cost" time their work against doubled inputs: they are
# left out here, where a timing says nothing, and other tests check the same
# code for memory errors. So are the two labelled "sweep", which run the same
# code over many inputs: the damage sweep reads a recording cut at each of its
# 14,000 offsets and with 500 flipped bits, and the pseudo-translation runs
# some forty command lines for their words. Under memcheck they took 216 of
# its 962 CPU seconds (a quarter of the step on 2 cores); they run natively,
# under ASan and UBSan and under Wine, and memcheck watches the code they
# drive through the other tests (the recordings' reader and replay, every
# command).
# Sixteen frames of each allocation's stack reach from our code through
# GoogleTest's: memcheck records one for every allocation, and thirty cost
# it 7 % more time.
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
# The tests as CTest lists them, written again into a folder of their own
# with each GoogleTest program's cases in batches (scripts/memcheck/tests.py).
memcheck=$build/memcheck
rm -rf "$memcheck"
ctest --test-dir "$build" --show-only=json-v1 -LE 'cost|sweep' >"$scratch/tests.json"
python3 scripts/memcheck/tests.py "$memcheck" <"$scratch/tests.json"
shim=$scratch/exec_shim.so
gcc -shared -fPIC -O1 -o "$shim" scripts/memcheck/exec_shim.c -ldl
# CTest passes its log file among the options, before the test's command;
# each process of a test gets a log of its own beside it, joined into CTest's
# when the test ends. A test whose command is one of this build's programs
# runs under Valgrind; one that is not ours (CMake with a test script, Python,
# a shell) runs natively with the shim, which starts under Valgrind every
# program of this build that it starts, and nothing else.
wrapper=$scratch/valgrind-each-process.sh
cat >"$wrapper" <<SH
#!/usr/bin/env bash
build='$build' shim='$shim'
SH
cat >>"$wrapper" <<'SH'
options=() log=
while [[ $# -gt 0 && $1 == -* ]]; do
  if [[ -z $log && $1 == --log-file=* ]]; then
    log=${1#--log-file=}
    options+=("--log-file=$log.pid%p")
  else
    options+=("$1")
  fi
  shift
done
program=$(command -v "$1" || true)
status=0
if [[ $program == "$build"/* && $(head -c 4 "$program" | od -An -c | tr -d ' ') == 177ELF ]]; then
  valgrind "${options[@]}" "$@" || status=$?
else
  DOORCTL_MEMCHECK_BUILD=$build DOORCTL_MEMCHECK_VALGRIND=$(command -v valgrind) \
    DOORCTL_MEMCHECK_OPTIONS=$(printf '%s\n' "${options[@]}") LD_PRELOAD=$shim "$@" || status=$?
fi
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
# The no-allocation tests count allocations with their own operator new,
# which calls malloc: valgrind is to watch malloc and leave a program's own
# allocation functions alone (nouserintercepts), or it counts nothing.
cat >"$script" <<CMAKE
set(CTEST_SOURCE_DIRECTORY "$root")
set(CTEST_BINARY_DIRECTORY "$memcheck")
set(CTEST_SITE "ci")
set(CTEST_BUILD_NAME "valgrind")
set(CTEST_MEMORYCHECK_TYPE Valgrind)
set(CTEST_MEMORYCHECK_COMMAND "$wrapper")
set(CTEST_MEMORYCHECK_COMMAND_OPTIONS "--error-exitcode=97 --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --child-silent-after-fork=no --num-callers=16 --show-mismatched-frees=no --soname-synonyms=somalloc=nouserintercepts --trace-children=yes --trace-children-skip=$skip --trace-children-skip-by-arg=--child --suppressions=$root/tests/valgrind/intended-faults.supp")
ctest_start(Experimental QUIET)
ctest_memcheck(PARALLEL_LEVEL $jobs RETURN_VALUE failed DEFECT_COUNT defects OUTPUT_JUNIT "$build/Testing/valgrind.xml")
message("memcheck: tests failed: \${failed}, defects: \${defects}")
if(NOT failed EQUAL 0 OR NOT defects EQUAL 0)
  message(FATAL_ERROR "Valgrind found errors; logs in $memcheck/Testing/Temporary/MemoryChecker.*.log")
endif()
CMAKE
status=0
status=0
timeout 1500 ctest -S "$script" --output-on-failure || status=$?
if [[ $status -ne 0 ]]; then
  # Name each process that Valgrind faulted (a test's or one it started),
  # with the start of its report.
  for log in "$memcheck"/Testing/Temporary/MemoryChecker.*.log; do
    [[ -e $log ]] || continue
    for pid in $(sed -nE 's/^==([0-9]+)== ERROR SUMMARY: [1-9].*/\1/p' "$log"); do
      echo "== $(grep -m1 "^==$pid== Command:" "$log" | sed 's/.*Command: //')"
      grep "^==$pid==" "$log" |
        grep -m1 -A12 -E '^==[0-9]+== ([A-Z].*(Invalid|uninitialised|Mismatched|overlap|free)|.*(definitely|indirectly) lost in)' || true
    done
  done
fi
exit $status
