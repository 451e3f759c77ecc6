#!/usr/bin/env bash
# The asan preset: every native test again with AddressSanitizer and
# UndefinedBehaviorSanitizer, any report failing the test. The cost tests,
# which time an input against one twice its size and run alone, are the
# native step's: under the sanitizers their times say nothing, and on two
# cores they took 143 s of the step.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests
build_preset asan
timeout 1200 ctest --preset asan -j "$jobs" --timeout 600 -LE cost
