#!/usr/bin/env bash
# The Windows DLLs: cross-build both architectures with MinGW-w64 and run
# every test under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Also run on its own: MinGW-w64 and Wine come from scripts/packages.txt.
scripts/install-deps.sh
jobs=$(nproc)
for preset in mingw-x64 mingw-x86; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --timeout 300
done
