#!/usr/bin/env bash
# The desk cab: builds the page (the web preset, emscripten) and runs its
# tests with CTest: the page in Debian's headless Chromium against the native
# atshost and doorctl.so, and the frame cost of the WebAssembly build against
# the native one. The tests drive Chromium over its DevTools pipe themselves
# (web/tests/browser.mjs): nothing is fetched for them.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tests web browser
timeout 900 bash -c "source scripts/common.sh; build_preset native -- atshost doorctl cab_frame_driver"
timeout 900 bash -c "source scripts/common.sh; build_preset web"
timeout 900 ctest --preset web --no-tests=error
# The figures the tests measured: page size, time to the first frame, frame cost.
grep -hE "page size:|ns/frame|checksums:" build/web/Testing/Temporary/LastTest.log || true
