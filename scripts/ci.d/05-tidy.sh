#!/usr/bin/env bash
# clang-tidy with .clang-tidy over the core's sources (scripts/tidy.sh): a
# finding fails the step. After the format check: it
# needs a configure, no build.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tidy
timeout 900 scripts/tidy.sh
