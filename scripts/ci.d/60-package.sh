#!/usr/bin/env bash
# The release package: makes the zip with the README's command, then unpacks
# it, checks what it holds and loads both DLLs under Wine with the shipped
# settings file (tests/package/run.sh).
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake windows
timeout 1200 scripts/package.sh
zip=$(ls build/package/doorctl-*-windows.zip)
timeout 600 tests/package/run.sh "$zip"
