#!/usr/bin/env bash
# clang-tidy with .clang-tidy over the sources of the plugin's core (controller,
# settings, plugin, platform, ini) and the desk's (os, recording, recorder,
# host), not their tests; the native build's files, so the Windows-only ones
# (*_win32.cpp) are not read. With FILE... only those. Fails, printing them,
# when there are findings.
#   scripts/tidy.sh [FILE...]
source "$(dirname "$0")/common.sh"
needs cmake native tidy
tidy=$(command -v clang-tidy-14 || true)
if [[ -z $tidy ]]; then
  echo "tidy: clang-tidy-14 not found (Debian package clang-tidy-14)" >&2
  exit 2
fi

# A compilation database from a configure alone (no generated header is
# needed), with one command a file: a source that two targets compile would
# be read twice.
build=build/tidy
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOORCTL_TESTS=OFF -DDOORCTL_BENCH=OFF \
  >/dev/null
mkdir -p "$build/one-each"
python3 - "$build/compile_commands.json" "$build/one-each/compile_commands.json" <<'EOF'
import json, sys
seen, kept = set(), []
for entry in json.load(open(sys.argv[1])):
    if entry["file"] not in seen:
        seen.add(entry["file"])
        kept.append(entry)
json.dump(kept, open(sys.argv[2], "w"), indent=1)
EOF

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'controller/*.cpp' 'settings/*.cpp' 'plugin/*.cpp' \
    'platform/*.cpp' 'ini/*.cpp' 'os/*.cpp' 'recording/*.cpp' 'recorder/*.cpp' 'host/*.cpp' |
    grep -v -e '/tests/' -e '_win32\.cpp$' -e '^os/win32\.cpp$')
fi
echo "tidy: ${#files[@]} files, $jobs at a time"
# Each clang-tidy prints its findings; one that found any exits non-zero, and
# xargs then does too. The count of warnings it left out (system headers) is
# noise.
set +e
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 2 "$tidy" -p "$build/one-each" --quiet 2>&1 |
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
status=${PIPESTATUS[1]}
set -e
if [[ $status -ne 0 ]]; then
  echo "tidy: findings above (.clang-tidy says which checks run, and why others do not)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
