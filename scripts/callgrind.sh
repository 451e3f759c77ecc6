#!/usr/bin/env bash
# Instruction counts of the frame path: runs the typical stop once under
# callgrind and prints instructions per Elapse call and per KeyDown call
# (inclusive: everything executed between entry and return). Unlike times,
# these are the same from run to run on the same build. The floor, a function
# with Elapse's signature that only writes the same slots, is counted too.
# Usage: scripts/callgrind.sh [build-dir [settings.ini]]   (default: build/native)
# A settings file is put beside the plugin, and the stop looks for each meaning
# where the file puts it (bench/forms/ holds one file per slot form).
source "$(dirname "$0")/common.sh"
build=${1:-build/native}
if [[ $# -eq 0 ]]; then
  needs cmake native tests bench
  cmake --preset native -DDOORCTL_BENCH=ON >/dev/null
else
  needs bench
fi
cmake --build "$build" -j "$jobs" --target doorctl_stop_driver >/dev/null
driver=$build/bench/doorctl_stop_driver

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$driver" \
  ${2:+"$build/doorctl.so" "$2"} >"$out/calls" 2>"$out/valgrind.log" || {
  cat "$out/valgrind.log" >&2
  exit 1
}
callgrind_annotate --inclusive=yes --threshold=100 "$out/callgrind.out" >"$out/annotated" 2>"$out/annotate.log"

calls_of() { awk -v key="$1" '$1 == key { print $2 }' "$out/calls"; }
# Inclusive instruction count of the function called exactly $1.
ir_of() {
  awk -v fn="$1" '
    { name = $0; sub(/ \[.*$/, "", name); sub(/^.*:/, "", name) }
    name == fn { gsub(",", "", $1); print $1; exit }' "$out/annotated"
}

status=0
for fn in Elapse KeyDown frameFloor; do
  case $fn in
    Elapse) calls=$(calls_of elapse_calls) ;;
    KeyDown) calls=$(calls_of keydown_calls) ;;
    frameFloor) calls=$(calls_of floor_calls) ;;
  esac
  ir=$(ir_of "$fn")
  if [[ -z $ir || -z $calls || $calls -eq 0 ]]; then
    echo "no count for $fn" >&2
    status=1
    continue
  fi
  awk -v fn="$fn" -v ir="$ir" -v calls="$calls" \
    'BEGIN { printf "%-10s %8d calls %10d instructions %7.1f per call\n", fn, calls, ir, ir / calls }'
done
exit $status
