#!/usr/bin/env bash
# The C++ sources must be as clang-format leaves them.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/check-format.sh
