#!/usr/bin/env bash
# Builds the native preset and runs the benchmarks: Elapse in each door state
# beside its floor, the key and event calls, and loading the plugin against an
# empty library, with each ratio printed after its pair. Extra arguments go to
# the benchmark binary (for example --benchmark_filter=Elapse).
# Instruction counts, which are stable where times are not: scripts/callgrind.sh
source "$(dirname "$0")/common.sh"
needs cmake native tests bench
build_preset native -DDOORCTL_BENCH=ON -- doorctl_bench >/dev/null
exec build/native/bench/doorctl_bench "$@"
