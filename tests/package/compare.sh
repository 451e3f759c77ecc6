#!/usr/bin/env bash
# Two release builds of one commit compared byte for byte: the zips, their
# .sha256 files and every binary in them.
#   tests/package/compare.sh ZIP_A ZIP_B
# Prints each binary's SHA-256 (both when they differ, with the number of
# differing bytes and the PE header fields that differ) and ends with
# "reproducible: N passed, M failed"; exit status 1 when anything differs.
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: tests/package/compare.sh ZIP_A ZIP_B" >&2; exit 2; }
for z in "$1" "$2"; do
  [[ -f $z && -f $z.sha256 ]] || { echo "compare: no zip with a .sha256 beside it: $z" >&2; exit 2; }
done
a=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
b=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; }
hash() { sha256sum <"$1" | cut -d' ' -f1; }
difference() {  # difference A B: how many bytes differ, and the sizes if they do
  local n sa sb
  n=$(cmp -l "$1" "$2" 2>/dev/null | wc -l)
  sa=$(stat -c %s "$1")
  sb=$(stat -c %s "$2")
  if [[ $sa == "$sb" ]]; then echo "$n bytes"; else echo "size ($sa and $sb bytes) and in $n bytes of the common part"; fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b"
(cd "$work/a" && cmake -E tar xf "$a")
(cd "$work/b" && cmake -E tar xf "$b")

# The entries, their order, sizes, modes and times.
if cmp -s <(cmake -E tar tvf "$a") <(cmake -E tar tvf "$b"); then
  pass "the same entries in the same order, with the same sizes, modes and times"
else
  fail "the entries differ (< $a, > $b):"
  diff <(cmake -E tar tvf "$a") <(cmake -E tar tvf "$b") | grep '^[<>]' || true
fi
while read -r binary; do
  fa=$work/a/$binary
  fb=$work/b/$binary
  [[ -f $fb ]] || continue
  if cmp -s "$fa" "$fb"; then
    pass "$binary is byte-identical ($(hash "$fa"))"
    continue
  fi
  fail "$binary differs in $(difference "$fa" "$fb"): $(hash "$fa") and $(hash "$fb")"
  # Which PE header fields, if it is a PE file (a link time, a checksum).
  if objdump=$(command -v x86_64-w64-mingw32-objdump); then
    diff <("$objdump" -p "$fa" 2>/dev/null | tail -n +3) <("$objdump" -p "$fb" 2>/dev/null | tail -n +3) |
      grep '^[<>]' | head -n 20 || true
  fi
done < <(cd "$work/a" && find . -type f \( -name '*.dll' -o -name '*.exe' -o -name '*.html' \) | sed 's|^\./||' | LC_ALL=C sort)
if cmp -s "$a" "$b"; then
  pass "$(basename "$a") is byte-identical ($(hash "$a"))"
else
  fail "$(basename "$a") differs in $(difference "$a" "$b"): $(hash "$a") and $(hash "$b")"
fi
if cmp -s "$a.sha256" "$b.sha256"; then
  pass "$(basename "$a").sha256 is byte-identical"
else
  fail "$(basename "$a").sha256 differs"
fi
# The .sha256 says what the zip is, in the form sha256sum -c reads.
for z in "$a" "$b"; do
  if (cd "$(dirname "$z")" && sha256sum --quiet -c "$(basename "$z").sha256"); then
    pass "sha256sum -c accepts $z"
  else
    fail "sha256sum -c refuses $z"
  fi
done

echo "reproducible: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
