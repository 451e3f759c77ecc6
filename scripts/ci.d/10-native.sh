#!/usr/bin/env bash
# The native preset: doorctl.so, atshost, the benchmarks, and every test.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests bench
# Both on: a folder that scripts/demo.sh configured first has the tests off,
# and the benchmarks too when Google Benchmark was not there yet.
build_preset native -DDOORCTL_TESTS=ON -DDOORCTL_BENCH=ON
timeout 900 ctest --preset native -j "$jobs" --timeout 300
