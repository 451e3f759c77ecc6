#!/usr/bin/env bash
# The main job: builds the plugin and atshost, replays the bundled typical
# stop against the plugin, prints its timeline and draws it as a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target doorctl atshost >/dev/null
out=build/demo
mkdir -p "$out"
svg="$out/typical-stop.svg"
build/native/host/atshost run build/native/doorctl.so scenarios/typical-stop.scn --svg "$svg"
echo
echo "The timeline above is scenarios/typical-stop.scn replayed against build/native/doorctl.so."
echo "Its picture: $(pwd)/$svg (open it in a browser)."
if command -v rsvg-convert >/dev/null; then
  rsvg-convert "$svg" -o "$out/typical-stop.png"
  echo "As PNG:      $(pwd)/$out/typical-stop.png"
fi
