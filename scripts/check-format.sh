#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (.clang-format
# at the top). With no arguments it checks every tracked C++ file; otherwise the
# files or folders given. `--fix` rewrites the files in place instead.
source "$(dirname "$0")/common.sh"
needs format
fix=no
if [[ ${1:-} == --fix ]]; then
  fix=yes
  shift
fi
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $formatter ]]; then
  echo "check-format: clang-format not found (Debian package clang-format)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- "${@:-.}" | grep -E '\.(h|hpp|cpp|cc)$' || true)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "check-format: no C++ files to check" >&2
  exit 2
fi
if [[ $fix == yes ]]; then
  "$formatter" -i --style=file "${files[@]}"
  echo "check-format: formatted ${#files[@]} files"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$formatter" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done
if [[ ${#bad[@]} -gt 0 ]]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files need formatting:" >&2
  for f in "${bad[@]}"; do
    echo "  $f" >&2
    "$formatter" --style=file "$f" | diff -u "$f" - | sed -n '3,40p' >&2 || true
  done
  echo "Run scripts/check-format.sh --fix to format them." >&2
  exit 1
fi
echo "check-format: ${#files[@]} files clean"
