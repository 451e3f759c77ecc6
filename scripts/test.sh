#!/usr/bin/env bash
# Builds every preset and runs every test. Fails when any test fails.
# Steps beyond the native presets live in scripts/ci.d/, one file each, run in
# name order.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
for preset in native asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
shopt -s nullglob
for step in scripts/ci.d/*.sh; do
  echo "== $step"
  bash "$step"
done
