#!/usr/bin/env bash
# Builds the native preset and runs the benchmarks: Elapse in each door state
# beside its floor, the key and event calls, and loading the plugin against an
# empty library, with each ratio printed after its pair. Extra arguments go to
# the benchmark binary (for example --benchmark_filter=Elapse).
# Instruction counts, which are stable where times are not: scripts/callgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target doorctl_bench
exec build/native/bench/doorctl_bench "$@"
