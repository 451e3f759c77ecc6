#!/usr/bin/env bash
# The asan preset: every native test again with AddressSanitizer and
# UndefinedBehaviorSanitizer, any report failing the test.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests
build_preset asan
timeout 1200 ctest --preset asan -j "$jobs" --timeout 600
