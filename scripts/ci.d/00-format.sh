#!/usr/bin/env bash
# The C++ sources must be as clang-format leaves them. First: it costs seconds.
source "$(dirname "$0")/../common.sh"
timed_step
needs format
scripts/check-format.sh
