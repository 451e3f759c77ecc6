#!/usr/bin/env bash
# clang-tidy with .clang-tidy over the sources of the plugin's core
# (controller, settings, plugin, platform, ini), not their tests, as CI runs
# it; with FOLDER or FILE arguments, over those instead (the desk's os,
# recording, recorder and host, say). The native build's files: the
# Windows-only ones (*_win32.cpp, os/win32.cpp) are not read. Fails, printing
# them, when there are findings.
#   scripts/tidy.sh [FOLDER|FILE...]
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

places=("$@")
[[ ${#places[@]} -gt 0 ]] || places=(controller settings plugin platform ini)
mapfile -t files < <(git ls-files -- "${places[@]}" | grep -E '\.cpp$' |
  grep -v -e '/tests/' -e '_win32\.cpp$' -e '^os/win32\.cpp$')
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
