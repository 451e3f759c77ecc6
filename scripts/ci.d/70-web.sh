#!/usr/bin/env bash
# The desk cab: builds the page (the web preset, emscripten) and runs its
# tests with CTest: the page in Debian's headless Chromium against the native
# atshost and doorctl.so (and the plugin built with another closing time), and
# the frame cost of the WebAssembly build against the native one. The tests'
# npm packages (Playwright's library, axe-core) come from web/package-lock.json
# by `npm ci`; nothing is fetched while they run.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests web browser npm
timeout 900 bash -c "source scripts/common.sh; build_preset native -- atshost doorctl cab_frame_driver cab_other_closetime"
timeout 900 bash -c "source scripts/common.sh; build_preset web"
(cd web && timeout 600 npm ci --no-audit --no-fund --loglevel=error)
timeout 900 ctest --preset web --no-tests=error
# The figures the tests measured: page size and first frame, the screens,
# axe-core, the redraw, the frame rate, the saved drive, the frame cost.
grep -hE "page size:|screen [0-9]+x|axe-core|timeline redraw|a minute of driving|saved scenario|saved drive|ns/frame|checksums:" \
  build/web/Testing/Temporary/LastTest.log || true
