#!/usr/bin/env bash
# The Windows DLLs: cross-build both architectures with MinGW-w64 and run
# every test under Wine.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake windows
for preset in mingw-x64 mingw-x86; do
  echo "== $preset"
  build_preset "$preset"
  timeout 1200 ctest --preset "$preset" -j "$jobs" --timeout 300
done
