#!/usr/bin/env bash
# The main job: builds the plugin and atshost, replays the bundled typical
# stop against the plugin, prints its timeline and draws it as a picture.
# Needs only the compiler, CMake and librsvg (for the PNG), not the test tools.
source "$(dirname "$0")/common.sh"
needs cmake native picture
# A fresh build folder is configured without the tests, which would need
# GoogleTest; one that scripts/test.sh set up keeps them.
configure=()
[[ -f build/native/CMakeCache.txt ]] || configure=(-DDOORCTL_TESTS=OFF)
build_preset native "${configure[@]}" -- doorctl atshost >/dev/null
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
