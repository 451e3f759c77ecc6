#!/usr/bin/env bash
# clang-tidy with .clang-tidy, as CI runs it, over the sources of the plugin's
# core (controller, settings, plugin, platform, ini) and of the desk's
# programs (os, recording, recorder, host), not their tests; with FOLDER or
# FILE arguments, over those instead, a file at a time. The native build's
# files: the Windows-only ones (*_win32.cpp, os/win32.cpp) are not read, nor
# web/glue, which only emscripten compiles. Fails, printing them, when there
# are findings.
#   scripts/tidy.sh [FOLDER|FILE...]
#
# What a run costs is the parse (about 3 s of CPU a file, most of it the
# standard library's headers) and every check's walk over all that was
# parsed, the standard headers too: about 20 s a file with these checks, no
# one check above an eighth of it. A file at a time, the core's and the
# desk's 91 files would take over half an hour of CPU. So the run in CI reads each
# library's sources as one unit, the unity file CMake writes for it
# (CMAKE_UNITY_BUILD), which parses and walks the standard headers once a
# library: the same checks over the same code, findings at the sources' own
# lines and NOLINT comments kept, in under two minutes on 2 cores. A source
# that cannot share a unit with its library's others (a name in an anonymous
# namespace that another of its files uses too) gives a compile error here:
# give it the source property SKIP_UNITY_BUILD_INCLUSION and it is read alone.
source "$(dirname "$0")/common.sh"
needs cmake native tidy
tidy=$(command -v clang-tidy-14 || true)
if [[ -z $tidy ]]; then
  echo "tidy: clang-tidy-14 not found (Debian package clang-tidy-14)" >&2
  exit 2
fi

# A file at a time, from a compilation database of a configure alone (no
# generated header is needed) with one command a file: a source that two
# targets compile would be read twice.
tidy_files() {
  local build=build/tidy
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOORCTL_TESTS=OFF \
    -DDOORCTL_BENCH=OFF >/dev/null
  mkdir -p "$build/one-each"
  python3 -c '
import json, sys
seen, kept = set(), []
for entry in json.load(open(sys.argv[1])):
    if entry["file"] not in seen:
        seen.add(entry["file"])
        kept.append(entry)
json.dump(kept, open(sys.argv[2], "w"), indent=1)
' "$build/compile_commands.json" "$build/one-each/compile_commands.json"
  mapfile -t files < <(git ls-files -- "$@" | grep -E '\.cpp$' |
    grep -v -e '/tests/' -e '_win32\.cpp$' -e '^os/win32\.cpp$' -e '^web/')
  database=$build/one-each
  per_run=2
}

# A library at a time: the unity files of the libraries and programs with
# sources in these folders, the largest first, so that the runs side by side
# end together. bugprone-suspicious-include would only find the unity files'
# own #include of each source.
tidy_libraries() {
  local build=build/tidy-unity
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOORCTL_TESTS=OFF \
    -DDOORCTL_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 >/dev/null
  mapfile -t files < <(python3 -c '
import json, os, re, sys
root, database, places = sys.argv[1], sys.argv[2], sys.argv[3:]
units = []
for entry in json.load(open(database)):
    sources = re.findall(r"#include \"([^\"]+)\"", open(entry["file"]).read())
    sources = [os.path.relpath(s, root) for s in sources]
    if any(s.split("/")[0] in places for s in sources):
        units.append((len(sources), entry["file"]))
for _, unit in sorted(units, reverse=True):
    print(unit)
' "$PWD" "$build/compile_commands.json" "$@")
  database=$build
  per_run=1
  extra=(--checks=-bugprone-suspicious-include)
}

extra=()
if [[ $# -gt 0 ]]; then
  tidy_files "$@"
else
  tidy_libraries controller settings plugin platform ini os recording recorder host
fi
echo "tidy: ${#files[@]} files, $jobs at a time"
# Each clang-tidy prints its findings; one that found any exits non-zero, and
# xargs then does too. The count of warnings it left out (system headers) is
# noise.
set +e
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n "$per_run" "$tidy" -p "$database" --quiet "${extra[@]}" 2>&1 |
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
status=${PIPESTATUS[1]}
set -e
if [[ $status -ne 0 ]]; then
  echo "tidy: findings above (.clang-tidy says which checks run, and why others do not)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
