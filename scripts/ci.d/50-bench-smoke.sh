#!/usr/bin/env bash
# The benchmarks in smoke mode: every one runs for a moment, to show that it
# still runs and reaches its state. No thresholds: timings are not tests.
# Then the instruction-count driver under callgrind, once per slot form.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests bench
# On: a folder that scripts/demo.sh configured before Google Benchmark was
# there has them off.
build_preset native -DDOORCTL_BENCH=ON -- doorctl_bench doorctl_stop_driver >/dev/null
out=$scratch/bench.txt
timeout 300 build/native/bench/doorctl_bench --benchmark_min_time=0.001 --benchmark_color=false | tee "$out"
# A benchmark that skips with an error still exits 0: look for its message.
if grep -q 'ERROR OCCURRED' "$out"; then
  echo "a benchmark failed" >&2
  exit 1
fi
# Instruction counts are the same from run to run, so the frame path's
# budgets (docs/performance.md) are a test: each slot form of Elapse, from the
# settings files in bench/forms/, over its budget fails the step; KeyDown too.
over=0
for form in fixed moved moved-one-off all-off; do
  case $form in
    fixed) file= budget=100 ;;
    moved) file=bench/forms/moved.ini budget=150 ;;
    moved-one-off) file=bench/forms/moved-one-off.ini budget=150 ;;
    all-off) file=bench/forms/all-off.ini budget=150 ;;
  esac
  counts=$(timeout 120 scripts/callgrind.sh build/native $file)
  echo "$form:"
  echo "$counts"
  awk -v form="$form" -v budget="$budget" '
    { limit = $1 == "KeyDown" ? 150 : budget }
    ($1 == "Elapse" || $1 == "KeyDown") && $6 > limit {
      printf "%s (%s form) costs %s instructions per call, over its budget of %d\n", $1, form, $6, limit > "/dev/stderr"
      over = 1
    }
    END { exit over }' <<<"$counts" || over=1
done
exit $over
