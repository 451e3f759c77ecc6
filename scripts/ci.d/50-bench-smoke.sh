#!/usr/bin/env bash
# The benchmarks in smoke mode: every one runs for a moment, to show that it
# still runs and reaches its state. No thresholds: timings are not tests.
# Then the instruction-count driver once under callgrind.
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
counts=$(timeout 300 scripts/callgrind.sh build/native)
echo "$counts"
# Instruction counts are the same from run to run, so the frame path's
# budget (docs/performance.md) is a test: over it, the step fails.
awk -v budget=150 '
  ($1 == "Elapse" || $1 == "KeyDown") && $6 > budget {
    printf "%s costs %s instructions per call, over its budget of %d\n", $1, $6, budget > "/dev/stderr"
    over = 1
  }
  END { exit over }' <<<"$counts"
