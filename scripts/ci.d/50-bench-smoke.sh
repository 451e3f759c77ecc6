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
# budgets (bench/forms/budgets) are a test: each slot form of Elapse, from the
# settings files in bench/forms/, over its budget fails the step; KeyDown too.
over=0
while read -r form file budget keydown _; do
  [[ $form == \#* || -z $form ]] && continue
  [[ $file == - ]] && file= || file=bench/forms/$file
  counts=$(timeout 120 scripts/callgrind.sh build/native $file)
  echo "$form:"
  echo "$counts"
  awk -v form="$form" -v budget="$budget" -v keydown="$keydown" '
    { limit = $1 == "KeyDown" ? keydown : budget }
    ($1 == "Elapse" || $1 == "KeyDown") && $6 > limit {
      printf "%s (%s form) costs %s instructions per call, over its budget of %d\n", $1, form, $6, limit > "/dev/stderr"
      over = 1
    }
    END { exit over }' <<<"$counts" || over=1
done <bench/forms/budgets
exit $over
