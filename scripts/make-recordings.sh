#!/usr/bin/env bash
# Makes every binary test recording again from this tree's build, as the first
# was made: the recording proxy atsrec.dll (x64) loaded in place of
# doorctl.dll under Wine by the recorder's stand-in host atsrec_drive.exe,
# which makes Load, GetPluginVersion and then the calls and frames of
# scenarios/recorded-stop.scn (not its expectations, which a changed plugin
# may answer otherwise) over arrays of 256 slots, with the scenario's
# `setting` lines as the settings file beside the plugin. From that one
# recording:
#   recorder/tests/data/stop-x64.atsrec   the recording itself
#   fuzz/corpus/recording/stop-x64        the recording fuzzer's seed, a copy
#   fuzz/corpus/recording/cut-short       its first 3000 bytes: one cut short
#   scenarios/recorded-stop.scn           converted from it again (--expect),
#                                         so its expectations are the plugin's
# Nothing is written unless the native doorctl.so replays the new recording
# with no diverging frame. The bytes differ from one making to the next: the
# header holds the start time and the plugin's size and hash; the calls and
# frames are the scenario's, which is what the tests read.
#   scripts/make-recordings.sh
source "$(dirname "$0")/common.sh"
needs cmake native tests windows
timed_step

build_preset native -- atshost doorctl
build_preset mingw-x64 -DDOORCTL_TESTS=ON "-DATSREC_NATIVE_BUILD=$PWD/build/native" -- \
  atsrec_drive doorctl atsrec

# The simulator's view: the proxy, its atsrec.ini, the plugin and its settings
# file in one folder, which is the host's current folder too (no ./ATS.ini).
site=$scratch/site
mkdir -p "$site"
cp build/mingw-x64/recorder/atsrec.dll build/mingw-x64/doorctl.dll recorder/atsrec.ini "$site/"
awk '$1 == "setting" { if (!seen[$2]++) printf "[%s]\r\n", $2; printf "%s=%s\r\n", $3, $4 }' \
  scenarios/recorded-stop.scn >"$site/doorctl.ini"
# atsrec_drive makes the Load itself.
grep -v -e '^expect ' -e '^load$' scenarios/recorded-stop.scn >"$site/drive.scn"

prefix=$PWD/build/mingw-x64/wine-prefix
cmake/wine-run.sh "$prefix" start-server
trap 'rc=$?; cmake/wine-run.sh "$prefix" stop-server; timed_step_end $rc' EXIT
(cd "$site" && "$OLDPWD/cmake/wine-run.sh" "$prefix" "$OLDPWD/build/mingw-x64/recorder/tests/atsrec_drive.exe" \
  atsrec.dll drive.scn --panel 256 --sound 256)
cat "$site/atsrec.log"
made=("$site"/recordings/*.atsrec)
if [[ ${#made[@]} -ne 1 || ! -f ${made[0]} ]]; then
  echo "make-recordings: the proxy made ${#made[@]} recordings, not one" >&2
  exit 1
fi
made=${made[0]}

build/native/host/atshost replay "$made" --plugin build/native/doorctl.so 2>&1 | tee "$scratch/replay.txt"
if ! grep -q ', 0 diverging frames' "$scratch/replay.txt"; then
  echo "make-recordings: doorctl.so does not replay the new recording exactly; nothing written" >&2
  exit 1
fi

build/native/host/atshost convert "$made" -o "$scratch/recorded-stop.scn" --expect
cp "$made" recorder/tests/data/stop-x64.atsrec
cp "$made" fuzz/corpus/recording/stop-x64
head -c 3000 "$made" >fuzz/corpus/recording/cut-short
cp "$scratch/recorded-stop.scn" scenarios/recorded-stop.scn
echo "make-recordings: wrote recorder/tests/data/stop-x64.atsrec ($(wc -c <"$made") bytes)," \
  "fuzz/corpus/recording/stop-x64 and cut-short, scenarios/recorded-stop.scn"
