#!/usr/bin/env bash
# The Windows DLLs: cross-build both architectures with MinGW-w64 and run
# every test under Wine.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests windows
# The native atshost and doorctl.so replay what the DLLs record through atsrec.
build_preset native -- atshost doorctl
for preset in mingw-x64 mingw-x86; do
  echo "== $preset"
  # Tests on: a folder that scripts/package.sh configured first has them off.
  build_preset "$preset" -DDOORCTL_TESTS=ON "-DATSREC_NATIVE_BUILD=$PWD/build/native"
  timeout 1200 ctest --preset "$preset" -j "$jobs" --timeout 300 --no-tests=error
done
