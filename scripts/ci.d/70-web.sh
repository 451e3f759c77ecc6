#!/usr/bin/env bash
# The desk cab: builds the page (the web preset, emscripten) and runs its
# tests with CTest: the page in Debian's headless Chromium against the native
# atshost and doorctl.so, and the frame cost of the WebAssembly build against
# the native one. playwright-core comes from npm (web/package-lock.json),
# without a browser of its own.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native
web/deps.sh browser
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
(cd web && timeout 300 npm ci --no-audit --no-fund)
timeout 900 bash -c "source scripts/common.sh; build_preset native -- atshost doorctl cab_frame_driver"
timeout 900 bash -c "source scripts/common.sh; build_preset web -DCAB_NATIVE_DIR=$PWD/build/native"
timeout 900 ctest --preset web --no-tests=error
# The figures the tests measured: page size, time to the first frame, frame cost.
grep -hE "page size:|ns/frame|checksums:" build/web/Testing/Temporary/LastTest.log || true
