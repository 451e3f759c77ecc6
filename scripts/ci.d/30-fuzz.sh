#!/usr/bin/env bash
# The fuzz targets for about a minute each (side by side) under ASan and
# UBSan, starting from the committed seeds and every input that once found a
# fault. Any finding fails the step. scripts/fuzz.sh builds the fuzz preset.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake fuzz
timeout 900 scripts/fuzz.sh 60 ini ini_files controller recording scenario
