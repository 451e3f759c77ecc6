#!/usr/bin/env bash
# clang-tidy with .clang-tidy over the sources of the core and of the desk's
# programs (scripts/tidy.sh, a library at a time): a finding fails the step.
# After the format check: it needs a configure, no build.
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake native tidy
timeout 900 scripts/tidy.sh
