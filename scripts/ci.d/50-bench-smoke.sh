#!/usr/bin/env bash
# The benchmarks in smoke mode: every one runs for a moment, to show that it
# still runs and reaches its state. No thresholds: timings are not tests.
# Then the instruction-count driver once under callgrind.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset native -j "$(nproc)" --target doorctl_bench doorctl_stop_driver >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
timeout 300 build/native/bench/doorctl_bench --benchmark_min_time=0.001 --benchmark_color=false | tee "$out"
# A benchmark that skips with an error still exits 0: look for its message.
if grep -q 'ERROR OCCURRED' "$out"; then
  echo "a benchmark failed" >&2
  exit 1
fi
timeout 300 scripts/callgrind.sh build/native
