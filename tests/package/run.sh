#!/usr/bin/env bash
# The release package test: unpacks the zip, checks that it holds exactly what
# a vehicle author needs, and loads both DLLs under Wine with the shipped
# settings file beside them.
#   tests/package/run.sh build/package/doorctl-VERSION-windows.zip
# Ends with "package: N passed, M failed"; exit status 1 when any check failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[[ -f $zip ]] || { echo "package test: no such zip: $1" >&2; exit 2; }

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; }
check() {  # check NAME COMMAND...: passes when the command succeeds
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

work=$(mktemp -d)
export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all
# No Mono or Gecko download prompt, no menu entries for a throwaway prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  [[ -d $WINEPREFIX ]] && wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# --- contents ---------------------------------------------------------------
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
pkg=$work/unpacked

expected=(x64/doorctl.dll x86/doorctl.dll doorctl.ini manual.md README.txt CHANGELOG.md LICENSE.txt)
for image in "$root"/docs/images/*.png; do
  [[ -e $image ]] && expected+=("images/$(basename "$image")")
done
# The test host ships once it is part of the build.
with_host=no
if [[ -f $root/host/CMakeLists.txt ]]; then
  with_host=yes
  expected+=(atshost.exe)
  for scenario in "$root"/scenarios/*.scn; do
    [[ -e $scenario ]] && expected+=("scenarios/$(basename "$scenario")")
  done
  [[ -f $root/docs/scenarios.md ]] && expected+=(scenarios.md)
fi
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(cd "$pkg" && find . -type f | sed 's|^\./||' | sort)
if [[ $want == "$got" ]]; then
  pass "zip holds exactly: $(echo $want)"
else
  fail "zip contents differ (< expected, > found):"
  diff <(echo "$want") <(echo "$got") || true
fi

check "doorctl.ini is packaging/doorctl.ini" cmp -s "$pkg/doorctl.ini" "$root/packaging/doorctl.ini"
check "manual.md is docs/manual.md" cmp -s "$pkg/manual.md" "$root/docs/manual.md"
check "LICENSE.txt is LICENSE" cmp -s "$pkg/LICENSE.txt" "$root/LICENSE"
check "CHANGELOG.md is CHANGELOG.md" cmp -s "$pkg/CHANGELOG.md" "$root/CHANGELOG.md"
version=$(basename "$zip" | sed -E 's/^doorctl-([0-9.]+)-windows\.zip$/\1/')
check "CHANGELOG.md has an entry for $version" grep -q "^## $version " "$pkg/CHANGELOG.md"
check "README.txt names version $version" grep -q "doorctl $version " "$pkg/README.txt"
project_version=$(sed -n -E 's/^project\(doorctl VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
check "the zip's version $version is the project's ($project_version)" test "$version" = "$project_version"

# Every picture the manual shows is in the zip.
missing_images=()
while read -r image; do
  [[ -f $pkg/$image ]] || missing_images+=("$image")
done < <(grep -oE '\]\(images/[^)]+\)' "$pkg/manual.md" | sed -E 's/^\]\((.*)\)$/\1/')
check "every image the manual shows is in the zip${missing_images[*]:+ (missing: ${missing_images[*]})}" \
  test ${#missing_images[@]} -eq 0

# Every sample stop the manual names is in the zip (once the host ships).
if [[ $with_host == yes ]]; then
  missing_scenarios=()
  while read -r scenario; do
    [[ -f $pkg/$scenario ]] || missing_scenarios+=("$scenario")
  done < <(grep -oE 'scenarios[/\\][A-Za-z0-9_.-]+\.scn' "$pkg/manual.md" | tr '\\' / | sort -u)
  check "every scenario the manual names is in the zip${missing_scenarios[*]:+ (missing: ${missing_scenarios[*]})}" \
    test ${#missing_scenarios[@]} -eq 0
fi

format_is() {  # format_is FILE OBJDUMP FORMAT
  "$2" -f "$1" | grep -q "file format $3\$"
}
only_system_imports() {  # only_system_imports FILE OBJDUMP
  local dlls
  dlls=$("$2" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
  [[ -n $dlls ]] || return 1
  ! grep -vxE 'kernel32\.dll|msvcrt\.dll|user32\.dll|advapi32\.dll|api-ms-win-crt-[a-z0-9-]+\.dll' <<<"$dlls"
}
check "x64/doorctl.dll is a 64-bit DLL" format_is "$pkg/x64/doorctl.dll" x86_64-w64-mingw32-objdump pei-x86-64
check "x86/doorctl.dll is a 32-bit DLL" format_is "$pkg/x86/doorctl.dll" i686-w64-mingw32-objdump pei-i386
resource_version_is() {  # resource_version_is FILE WINDRES VERSION
  "$2" -i "$1" -O rc 2>/dev/null | grep -q "VALUE \"FileVersion\", \"$3\""
}
check "x64/doorctl.dll carries version $version" resource_version_is "$pkg/x64/doorctl.dll" x86_64-w64-mingw32-windres "$version"
check "x86/doorctl.dll carries version $version" resource_version_is "$pkg/x86/doorctl.dll" i686-w64-mingw32-windres "$version"
check "x64/doorctl.dll imports only system DLLs" only_system_imports "$pkg/x64/doorctl.dll" x86_64-w64-mingw32-objdump
check "x86/doorctl.dll imports only system DLLs" only_system_imports "$pkg/x86/doorctl.dll" i686-w64-mingw32-objdump

# --- under Wine -------------------------------------------------------------
for arch in x64 x86; do
  cmake -S "$root/tests/package" -B "$root/build/pkg-test-$arch" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" >/dev/null
  cmake --build "$root/build/pkg-test-$arch" >/dev/null
done
wineboot --init >/dev/null 2>&1

ini_value() {  # ini_value FILE KEY: the value of the first live KEY= line
  sed -n -E "s/^[[:space:]]*$2[[:space:]]*=[[:space:]]*(.*[^[:space:]])[[:space:]]*\r?\$/\1/p" "$1" | tr -d '\r' | head -n 1
}

# stop_in CWD DLL RELEASE CLOSE CLOSETIME: the loader drives a stop through the
# DLL from the simulator's current directory CWD, expecting those key codes and
# that closing time to be in effect.
stop_in() {
  (cd "$1" && wine "$loader" "$(winpath "$2")" "$3" "$4" "$5")
}

# dll_in DIR: DIR made afresh holding only this architecture's DLL.
dll_in() {
  mkdir -p "$1"
  cp "$pkg/$arch/doorctl.dll" "$1/"
}

for arch in x64 x86; do
  loader=$root/build/pkg-test-$arch/load_check.exe
  cwd=$work/cwd-$arch  # the simulator's current directory: no ATS.ini there
  mkdir -p "$cwd"

  # As shipped: the DLL with the commented settings file beside it.
  train=$work/train-$arch
  mkdir -p "$train"
  cp "$pkg/$arch/doorctl.dll" "$pkg/doorctl.ini" "$train/"
  check "$arch: loads with the shipped doorctl.ini and runs a stop (keys D, E; 5000 ms)" \
    stop_in "$cwd" "$train/doorctl.dll" 7 8 5000
  check "$arch: the shipped doorctl.ini is left as it was" cmp -s "$train/doorctl.ini" "$pkg/doorctl.ini"

  # The file beside the DLL wins over ./ATS.ini in the simulator's folder.
  sim=$work/sim-$arch
  mkdir -p "$sim"
  printf '[DATA]\r\nclosetime=2000\r\n[Key]\r\nDoorL=A2\r\n' >"$sim/ATS.ini"
  check "$arch: with the shipped doorctl.ini, ./ATS.ini changes neither key nor closing time" \
    stop_in "$sim" "$train/doorctl.dll" 7 8 5000
  # ...and without one, ./ATS.ini does take effect: it is read from there.
  fresh=$work/fresh-$arch
  dll_in "$fresh"
  check "$arch: without a file beside the DLL, ./ATS.ini takes effect (key A2, 2000 ms)" \
    stop_in "$sim" "$fresh/doorctl.dll" 2 8 2000

  # The shipped file edited as a vehicle author would: its values take effect.
  edited=$work/edited-$arch
  dll_in "$edited"
  sed -e 's/^closetime=5000$/closetime=1000/' -e 's/^DoorL=D$/DoorL=A1/' "$pkg/doorctl.ini" >"$edited/doorctl.ini"
  check "$arch: the edit changed two lines of the shipped file" \
    test "$(diff "$pkg/doorctl.ini" "$edited/doorctl.ini" | grep -c '^>')" -eq 2
  check "$arch: edited doorctl.ini takes effect (key A1, 1000 ms)" \
    stop_in "$cwd" "$edited/doorctl.dll" 1 8 1000

  # Without a settings file the DLL writes its own; the shipped file must give
  # the very same values.
  bare=$work/bare-$arch
  dll_in "$bare"
  check "$arch: loads without a settings file and runs a stop" \
    stop_in "$cwd" "$bare/doorctl.dll" 7 8 5000
  if [[ -f $bare/doorctl.ini ]]; then
    differing=()
    for key in closetime DoorNum DIR DoorL DoorR DoorC DoorCar; do
      a=$(ini_value "$bare/doorctl.ini" "$key")
      b=$(ini_value "$pkg/doorctl.ini" "$key")
      [[ -n $a && $a == "$b" ]] || differing+=("$key: written '$a', shipped '$b'")
    done
    check "$arch: the shipped doorctl.ini holds the values the DLL writes${differing[*]:+ (${differing[*]})}" \
      test ${#differing[@]} -eq 0
  else
    fail "$arch: the DLL wrote no doorctl.ini beside itself"
  fi
done
check "the shipped doorctl.ini keeps re-opening off (no live ReOpen line)" \
  test -z "$(ini_value "$pkg/doorctl.ini" ReOpen)"
check "the shipped doorctl.ini sets doorlock=1" test "$(ini_value "$pkg/doorctl.ini" doorlock)" = 1

if [[ $with_host == yes && -f $pkg/atshost.exe ]]; then
  check "atshost.exe lint passes the shipped doorctl.ini" \
    bash -c 'cd "$1" && wine atshost.exe lint doorctl.ini' _ "$pkg"
  for scenario in "$pkg"/scenarios/*; do
    [[ -e $scenario ]] || continue
    name=scenarios/$(basename "$scenario")
    check "atshost.exe run x64/doorctl.dll $name" \
      bash -c 'cd "$1" && wine atshost.exe run "x64\\doorctl.dll" "$2" >/dev/null' _ "$pkg" "${name//\//\\}"
  done
fi

echo "package: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
