#!/usr/bin/env bash
# The faults a first load's settings file must survive, for a DLL under Wine:
# a full disk (a small tmpfs), a kill during the load, loads racing each
# other, and a dangling link in the file's place. For each it prints what is
# left beside the DLL, and exits non-zero when anything but no file or a
# whole one is left at the end of a fault (the link itself for the last), or
# a temporary file outlives the next loads once its writer is gone.
#   tests/windows/settings_faults.sh BUILD-DIR [DLL]
# BUILD-DIR is a mingw build (its doorctl_load_plugin.exe loads the DLL);
# DLL defaults to the build's own. Needs root for the tmpfs; the full-disk
# case is skipped without it. Runs in a Wine prefix of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
dll=$(realpath "${2:-$build/doorctl.dll}")
loader=$build/tests/windows/doorctl_load_plugin.exe
work=$(mktemp -d "${TMPDIR:-/tmp}/doorctl-faults.XXXXXX")
prefix=$work/prefix
mounted=
cleanup() {
  [[ -n $mounted ]] && umount "$mounted" 2>/dev/null
  "$root/cmake/wine-run.sh" "$prefix" stop-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
wine_run() { "$root/cmake/wine-run.sh" "$prefix" "$@"; }
# One server for the whole run, kept up: every load then starts quickly, and
# none meets a server that is ending (cmake/wine-run.sh).
wine_run start-server
failures=0

# The file a load writes when nothing gets in the way.
mkdir "$work/reference"
cp "$dll" "$work/reference/doorctl.dll"
wine_run "$loader" "$work/reference/doorctl.dll"
whole=$(cat "$work/reference/doorctl.ini")
[[ -n $whole ]] || { echo "no reference file written" >&2; exit 1; }

# What a folder holds besides the DLL: "none", "whole", "N bytes" for a
# file that is not whole, plus every other name.
left() {
  local dir=$1 out=
  if [[ -e $dir/doorctl.ini ]]; then
    if [[ $(cat "$dir/doorctl.ini") == "$whole" ]]; then out=whole
    else out="$(stat -c %s "$dir/doorctl.ini") bytes"; fi
  else
    out=none
  fi
  local other
  other=$(cd "$dir" && ls -A | grep -vxE 'doorctl\.(dll|ini)|fill' || true)
  [[ -n $other ]] && out="$out + $(echo "$other" | wc -l) other ($(echo "$other" | head -n 2 | tr '\n' ' '))"
  echo "$out"
}
# At the end of a fault: no file or a whole one, and after a fault's next
# load also nothing else.
check() {
  local what=$1 state=$2 strict=$3
  case $state in
    none | whole) ;;
    "none + "* | "whole + "*) [[ $strict == 0 ]] || { echo "FAIL $what: $state"; failures=$((failures + 1)); } ;;
    *) echo "FAIL $what: $state"; failures=$((failures + 1)) ;;
  esac
}

echo "== full disk"
if mkdir "$work/full" && mount -t tmpfs -o size=$(($(stat -c %s "$dll") + 65536)) tmpfs "$work/full" 2>/dev/null; then
  mounted=$work/full
  cp "$dll" "$work/full/doorctl.dll"
  dd if=/dev/zero of="$work/full/fill" bs=512 2>/dev/null || true
  wine_run "$loader" "$work/full/doorctl.dll" || true
  state=$(left "$work/full")
  echo "disk full, first load: $state"
  check "full disk" "$state" 1
  rm "$work/full/fill"
  wine_run "$loader" "$work/full/doorctl.dll" || true
  state=$(left "$work/full")
  echo "space freed, next load: $state"
  check "full disk, next load" "$state" 1
  [[ $state == whole ]] || { echo "FAIL full disk: the next load did not write the file"; failures=$((failures + 1)); }
  umount "$work/full"
  mounted=
else
  echo "skipped (no tmpfs: needs root)"
fi

echo "== kill during the load"
# When after its start a load's file appears, and then kills from 30 ms
# before that moment to 2 ms after it, where the write is.
mkdir "$work/kill"
cp "$dll" "$work/kill/doorctl.dll"
start=$(date +%s%N)
wine_run "$loader" "$work/kill/doorctl.dll" &
until [[ -e $work/kill/doorctl.ini ]]; do :; done
appear=$((($(date +%s%N) - start) / 1000))  # microseconds
wait
echo "the file appears ${appear} us after the load starts"
declare -A seen=()
for round in $(seq 1 40); do
  rm -f "$work/kill/doorctl.ini"
  wine_run "$loader" "$work/kill/doorctl.dll" &
  pid=$!
  sleep "$(awk -v a="$appear" -v r="$RANDOM" 'BEGIN { printf "%.6f", (a - 30000 + 32000 * r / 32768) / 1e6 }')"
  # The loader runs as wine's own process, under the pid started.
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  state=$(left "$work/kill")
  key=${state%% (*}  # without the names
  seen[$key]=$((${seen[$key]:-0} + 1))
  check "kill, round $round" "$state" 0
  # The server closes a killed process's handles once it sees it gone, which
  # under load can come after the next load has looked: a temporary file
  # still open then is rightly left, and must go at the load after.
  for attempt in 1 2 3; do
    wine_run "$loader" "$work/kill/doorctl.dll"
    after=$(left "$work/kill")
    [[ $after == none || $after == whole ]] && break
    echo "kill, round $round, load $attempt after the kill left: $after"
    sleep 0.5
  done
  check "kill, round $round, next load" "$after" 1
done
for state in "${!seen[@]}"; do echo "killed: ${seen[$state]} x $state"; done
echo "after each next load: $(left "$work/kill")"

echo "== racing first loads"
# 100 rounds of two loads at once, then 200 at once.
mkdir "$work/race"
cp "$dll" "$work/race/doorctl.dll"
declare -A pairs=()
for round in $(seq 1 100); do
  rm -f "$work/race/doorctl.ini"
  wine_run "$loader" "$work/race/doorctl.dll" &
  wine_run "$loader" "$work/race/doorctl.dll" &
  wait
  state=$(left "$work/race")
  key=${state%% (*}
  pairs[$key]=$((${pairs[$key]:-0} + 1))
  check "two at once, round $round" "$state" 1
done
for state in "${!pairs[@]}"; do echo "two at once: ${pairs[$state]} x $state"; done
rm -f "$work/race/doorctl.ini"
for i in $(seq 1 200); do wine_run "$loader" "$work/race/doorctl.dll" & done
wait
state=$(left "$work/race")
echo "200 at once: $state"
check "200 at once" "$state" 1

echo "== a dangling link in its place"
# A link that points nowhere counts as a file that exists, as in the native
# build: it stays as it is, and no file appears at either end.
mkdir "$work/link"
cp "$dll" "$work/link/doorctl.dll"
ln -s nowhere.ini "$work/link/doorctl.ini"
wine_run "$loader" "$work/link/doorctl.dll"
if [[ -L $work/link/doorctl.ini && $(readlink "$work/link/doorctl.ini") == nowhere.ini &&
      ! -e $work/link/nowhere.ini ]]; then
  echo "dangling link: left as it is"
else
  echo "FAIL dangling link: $(cd "$work/link" && ls -l | tail -n +2 | tr '\n' ';')"
  failures=$((failures + 1))
fi

echo "faults that left something else: $failures"
[[ $failures -eq 0 ]]
