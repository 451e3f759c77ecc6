#!/usr/bin/env bash
# The recording proxy's figures with the built plugin: bytes per frame of the
# typical stop recorded through atsrec.so, and the speed of atshost replay on
# a drive of about a million frames (output off, three runs), then the
# proxy's cost per frame and its frames while the writer stalls
# (atsrec_bench).
# Usage: bench/recording_figures.sh [build-dir]   (default: build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/native}
cmake --build "$build" -j "$(nproc)" --target atshost doorctl atsrec atsrec_drive atsrec_bench >/dev/null
host=$PWD/$build/host/atshost
drive=$PWD/$build/recorder/tests/atsrec_drive

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
record() {  # folder scenario [ini lines...]
  local dir=$1 scenario=$2
  shift 2
  mkdir -p "$dir"
  cp "$build/recorder/atsrec.so" "$build/doorctl.so" "$dir/"
  printf 'Plugin=doorctl.so\n' >"$dir/atsrec.ini"
  for line in "$@"; do printf '%s\n' "$line" >>"$dir/atsrec.ini"; done
  (cd "$dir" && "$drive" ./atsrec.so "$scenario" >/dev/null)
  ls "$dir"/recordings/*.atsrec
}

stop=$(record "$work/stop" "$root/scenarios/typical-stop.scn")
"$host" dump "$stop" | awk '
  /^recording .* bytes$/ { bytes = $(NF - 1) }
  /^[0-9]+ frames, / { frames = $1 }
  END { printf "typical stop: %d frames in %d bytes, %.2f bytes a frame (header included)\n",
        frames, bytes, bytes / frames }'

# 60 stops of 268 s each at 16 ms a frame: 1,005,060 frames. The ring is
# made large enough that an unpaced drive drops nothing.
{
  echo "title Sixty stops"
  echo "door close"
  for ((i = 0; i < 60; i++)); do
    printf '%s\n' "run 2s" "power 4" "run 10s from 0 to 60" "power 0" "brake 3" \
      "run 10s from 60 to 0" "brake 0" "run 1s" "press DoorL" "run 20s" "door open" \
      "run 100s" "door close" "press DoorC" "run 125s"
  done
} >"$work/long.scn"
long=$(record "$work/long" "$work/long.scn" "BufferKB=262144")
"$host" dump "$long" | awk '
  /^recording .* bytes$/ { bytes = $(NF - 1) }
  /^[0-9]+ frames, / { frames = $1 }
  END { printf "sixty stops: %d frames in %d bytes, %.2f bytes a frame\n", frames, bytes, bytes / frames }'
for i in 1 2 3; do
  "$host" replay "$long" --plugin "$work/long/doorctl.so" 2>&1 | tail -1
done

shift || true
"$build/bench/atsrec_bench" "$@"
