#!/usr/bin/env bash
# Peak memory and wall time of the desk's commands on long drives: replay,
# dump and convert of a recording made by atsrec_long_recording (the typical
# stop again and again), and run of a generated scenario of as many frames
# (and run --record of it), each at every size given.
# Usage: bench/desk_memory.sh [build-dir] [FRAMES...]
#        (default: build/native, 10000 100000 1000000 10000000); a folder
#        without a CMakeCache.txt is taken as built (a copy of another's
#        doorctl.so, host/atshost, recorder/ and recorder/tests/, to measure
#        an older build beside a newer one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/native}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(10000 100000 1000000 10000000)
if [[ -f $build/CMakeCache.txt ]]; then
  cmake --build "$build" -j 4 --target atshost doorctl atsrec atsrec_long_recording >/dev/null
fi
build=$(cd "$build" && pwd)
host=$build/host/atshost
generate=$build/recorder/tests/atsrec_long_recording

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/doorctl.so" "$build/recorder/atsrec.so" "$work/"
cd "$work"

# "COMMAND FRAMES: SECONDS s, PEAK MB (exit STATUS)" from /usr/bin/time.
measure() {  # label frames command...
  local label=$1 frames=$2
  shift 2
  local rc=0
  /usr/bin/time -f '%e %M' -o time.txt "$@" >/dev/null 2>err.txt || rc=$?
  read -r seconds kb < <(tail -n 1 time.txt)
  awk -v l="$label" -v f="$frames" -v s="$seconds" -v k="$kb" -v r="$rc" \
    'BEGIN { printf "%-14s %9d frames  %7.2f s  %8.1f MB  exit %d\n", l, f, s, k / 1024, r }'
}

# One stop of 79 s at 20 ms a frame: 3,950 frames.
stop() {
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
}

for frames in "${sizes[@]}"; do
  "$generate" "$work/doorctl.so" "$root/scenarios/typical-stop.scn" "$frames" long.atsrec >/dev/null
  measure replay "$frames" "$host" replay long.atsrec --plugin "$work/doorctl.so"
  measure dump "$frames" "$host" dump long.atsrec --format csv
  measure convert "$frames" "$host" convert long.atsrec -o long.scn
  stops=$((frames / 3950 > 0 ? frames / 3950 : 1))
  {
    echo "title Many stops, for the desk's memory"
    echo "step 20ms"
    for ((n = 0; n < stops; ++n)); do stop; done
  } >stops.scn
  measure "run" $((stops * 3950)) "$host" run "$work/doorctl.so" stops.scn --format csv
  measure "run --record" $((stops * 3950)) \
    "$host" run "$work/doorctl.so" stops.scn --format csv --record rec.atsrec
  rm -f long.atsrec long.scn rec.atsrec stops.scn
done
