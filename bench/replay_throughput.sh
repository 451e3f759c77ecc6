#!/usr/bin/env bash
# Replay throughput of atshost with the built plugin: frames per second for
# validate's soak (the time it reports for its own drive) and for run on a
# long generated scenario with the timeline thrown away (wall time, load and
# parse included). Three runs of each.
# Usage: bench/replay_throughput.sh [build-dir]   (default: build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target atshost doorctl >/dev/null
host=$PWD/$build/host/atshost

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/doorctl.so" "$work/"
cd "$work"

soak_frames=10000000
for i in 1 2 3; do
  seconds=$("$host" validate "$work/doorctl.so" --include soak --frames "$soak_frames" --seed "$i" |
    sed -n 's/.*PASSED *soak .* in \([0-9.]*\) s.*/\1/p')
  [[ -n $seconds ]] || { echo "soak did not pass" >&2; exit 1; }
  awk -v f="$soak_frames" -v s="$seconds" \
    'BEGIN { printf "validate soak  %9d frames in %6.2f s  %10.0f frames/s\n", f, s, f / s }'
done

# 200 stops of 79 s each at 20 ms a frame: 790,000 frames.
stops=200
{
  echo "title Many stops, for replay throughput"
  echo "step 20ms"
  echo "setting DATA closetime 3000"
  echo "beacon 86 3"
  echo "beacon 87 -250"
  echo "beacon 88 150"
  for ((n = 0; n < stops; ++n)); do
    cat <<'STOP'
door close
reverser 1
brake 0
power 4
run 8s from 0 to 40
power 0
brake 3
run 10s from 40 to 0
run 1s
press DoorL
run 1s
door open
run 18s
door close
run 1s
press DoorC
run 4s
brake 0
power 4
run 8s from 0 to 40
run 28s at 40
STOP
  done
} >long.scn
run_frames=$((stops * 79 * 50))
for i in 1 2 3; do
  start=$(date +%s.%N)
  "$host" run "$work/doorctl.so" long.scn --format csv >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v f="$run_frames" -v a="$start" -v b="$end" \
    'BEGIN { printf "run (csv, discarded) %7d frames in %6.2f s  %10.0f frames/s\n", f, b - a, f / (b - a) }'
done
