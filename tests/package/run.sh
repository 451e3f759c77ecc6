#!/usr/bin/env bash
# The release package test: unpacks the zip, checks that it holds exactly what
# a vehicle author needs, loads both DLLs under Wine with the shipped settings
# file beside them, and runs each atshost.exe on the DLL of its architecture
# (and has it refuse the other).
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
work=$(mktemp -d)
# check NAME COMMAND...: passes when the command succeeds. Its output (standard
# output and error together) is kept aside; a failure shows the command, its
# exit status and all of that output.
check() {
  local name=$1 status=0
  shift
  "$@" >"$work/check.out" 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    pass "$name"
  else
    fail "$name"
    shown "$status" "$@"
  fi
}
set_up() {  # set_up COMMAND...: a step the checks need; its failure ends the test
  local status=0
  "$@" >"$work/check.out" 2>&1 || status=$?
  [[ $status -eq 0 ]] && return 0
  echo "package test: a set-up step failed"
  shown "$status" "$@"
  exit 1
}
shown() {  # shown STATUS COMMAND...: what a failed check ran and printed
  local status=$1
  shift
  printf '  command:' && printf ' %q' "$@" && printf '\n'
  echo "  exit status $status, output:"
  sed 's/^/  | /' "$work/check.out"
}
prefix=$work/wine-prefix
# wine [--code-page N] PROGRAM ARGUMENT...: under Wine in the test's own prefix,
# with the environment the build's Wine tests have whatever the caller's
# (cmake/wine-run.sh: the ANSI code page, 1252 unless given, and UTF-8 names).
wine() { "$root/cmake/wine-run.sh" "$prefix" "$@"; }
cleanup() {
  [[ -d $prefix ]] && wine stop-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# --- contents ---------------------------------------------------------------
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
version=$(basename "$zip" | sed -E 's/^doorctl-([0-9.]+)-windows\.zip$/\1/')
top=$(cd "$work/unpacked" && ls -A)
check "the zip unpacks into one folder, doorctl-$version/" test "$top" = "doorctl-$version"
pkg=$work/unpacked/doorctl-$version
[[ -d $pkg ]] || { echo "package test: no doorctl-$version/ in the zip" >&2; exit 1; }

# The Japanese documents beside the English ones: NAME.ja.EXT.
expected=(x64/doorctl.dll x86/doorctl.dll doorctl.ini manual.md recording.md README.txt CHANGELOG.md
  LICENSE.txt x64/atsrec.dll x86/atsrec.dll atsrec.ini cab.html manual.ja.md recording.ja.md README.ja.txt)
for image in "$root"/docs/images/*.png; do
  [[ -e $image ]] && expected+=("images/$(basename "$image")")
done
# The test host ships once it is part of the build.
with_host=no
if [[ -f $root/host/CMakeLists.txt ]]; then
  with_host=yes
  expected+=(x64/atshost.exe x86/atshost.exe)
  for scenario in "$root"/scenarios/*.scn; do
    [[ -e $scenario ]] && expected+=("scenarios/$(basename "$scenario")")
  done
  [[ -f $root/docs/scenarios.md ]] && expected+=(scenarios.md scenarios.ja.md)
fi
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(cd "$pkg" && find . -type f | sed 's|^\./||' | sort)
if [[ $want == "$got" ]]; then
  pass "zip holds exactly: $(echo $want)"
else
  fail "zip contents differ (< expected, > found):"
  diff <(echo "$want") <(echo "$got") || true
fi

# Text files: CR LF line ends throughout, and otherwise as in the tree.
crlf_only() {  # crlf_only FILE: every line ends in CR LF
  [[ -s $1 ]] && ! tr -d '\r' <"$1" | cmp -s - "$1" && test "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")"
}
while read -r text; do
  check "$text has CR LF line ends" crlf_only "$pkg/$text"
done < <(cd "$pkg" && find . -type f ! -name '*.dll' ! -name '*.exe' ! -name '*.png' | sed 's|^\./||' | sort)
same_text() {  # same_text PACKAGED SOURCE: equal but for the line ends; else how not
  diff -u --label "$1" --label "$2" <(tr -d '\r' <"$1") <(tr -d '\r' <"$2") | head -n 40
  return "${PIPESTATUS[0]}"
}
check "doorctl.ini is packaging/doorctl.ini" same_text "$pkg/doorctl.ini" "$root/packaging/doorctl.ini"
check "manual.md is docs/manual.md" same_text "$pkg/manual.md" "$root/docs/manual.md"
check "recording.md is docs/recording.md" same_text "$pkg/recording.md" "$root/docs/recording.md"
check "manual.ja.md is docs/manual.ja.md" same_text "$pkg/manual.ja.md" "$root/docs/manual.ja.md"
check "recording.ja.md is docs/recording.ja.md" same_text "$pkg/recording.ja.md" "$root/docs/recording.ja.md"
if [[ -f $pkg/scenarios.md ]]; then
  check "scenarios.md is docs/scenarios.md" same_text "$pkg/scenarios.md" "$root/docs/scenarios.md"
  check "scenarios.ja.md is docs/scenarios.ja.md" same_text "$pkg/scenarios.ja.md" "$root/docs/scenarios.ja.md"
fi
check "LICENSE.txt is LICENSE" same_text "$pkg/LICENSE.txt" "$root/LICENSE"
check "CHANGELOG.md is CHANGELOG.md" same_text "$pkg/CHANGELOG.md" "$root/CHANGELOG.md"
check "CHANGELOG.md has an entry for $version" grep -q "^## $version " "$pkg/CHANGELOG.md"
check "README.txt names version $version" grep -q "doorctl $version " "$pkg/README.txt"
check "README.ja.txt names version $version" grep -q "doorctl $version " "$pkg/README.ja.txt"
# Both lists hold Japanese: a UTF-8 mark tells Notepad so on every Windows.
for list in README.txt README.ja.txt; do
  check "$list starts with a UTF-8 byte-order mark" test "$(head -c 3 "$pkg/$list" | od -An -tx1 | tr -d ' ')" = efbbbf
done
project_version=$(sed -n -E 's/^project\(doorctl VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
check "the zip's version $version is the project's ($project_version)" test "$version" = "$project_version"

# Every file and folder the author's documents name is in the zip: links,
# code spans and code blocks in the Markdown ones, every word of the two lists
# and the settings file (references.awk says which words are names). Names of what the simulator,
# the author or the tools make are in not-shipped.txt, with why.
check "the reference reader finds every name in its fixture, and only those" \
  cmp -s <(awk -f "$root/tests/package/references.awk" "$root/tests/package/fixture/references.md") \
  "$root/tests/package/fixture/references.txt"
mapfile -t not_shipped < <(sed -E -e 's/#.*//' -e 's/^[[:space:]]+//' -e 's/[[:space:]].*//' \
  "$root/tests/package/not-shipped.txt" | grep -v '^$')
declare -A used  # the not-shipped.txt patterns some document's name matched
in_zip() {  # in_zip NAME: a path in the package, or a file of that name in it
  local name=$1 pattern
  [[ $name == "doorctl-$version/" || $name == "$(basename "$zip")" ]] && return 0
  for pattern in "${not_shipped[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob
    if [[ $name == $pattern ]]; then
      used[$pattern]=1
      return 0
    fi
  done
  if [[ $name == */ ]]; then
    [[ -d $pkg/$name ]]
  elif [[ $name == */* ]]; then
    # A program is named without its .exe, as Windows runs it.
    [[ -f $pkg/$name || ($name != *.* && -f $pkg/$name.exe) ]]
  else
    [[ -n $(find "$pkg" -type f -name "$name" -print -quit) ]]
  fi
}
names_in() {  # names_in DOCUMENT: what references.awk finds in it, LINE<TAB>NAME
  local plain=0
  [[ $1 == *.txt || $1 == *.ini ]] && plain=1
  tr -d '\r' <"$pkg/$1" | awk -v plain=$plain -f "$root/tests/package/references.awk"
}
for document in manual.md manual.ja.md scenarios.md scenarios.ja.md README.txt README.ja.txt doorctl.ini \
  recording.ja.md; do
  [[ -f $pkg/$document ]] || continue
  # recording.md, for tool writers, names the sources of the format, which
  # the zip does not hold; its Japanese version may name those too.
  english=()
  [[ $document == recording.ja.md ]] && mapfile -t english < <(names_in recording.md | cut -f2)
  missing=()
  while IFS=$'\t' read -r line name; do
    in_zip "$name" || [[ " ${english[*]} " == *" $name "* ]] || missing+=("$document:$line: $name")
  done < <(names_in "$document")
  check "every file $document names is in the zip${missing[*]:+ (not in it: $(printf '%s; ' "${missing[@]}"))}" \
    test ${#missing[@]} -eq 0
done
for pattern in "${not_shipped[@]}"; do
  [[ -n ${used[$pattern]:-} ]] || echo "NOTE tests/package/not-shipped.txt: no document names $pattern any more"
done
# ...and the other way round: README.txt, the zip's list, and its Japanese
# version each name every file in it but itself, or a folder that holds it.
for list in README.txt README.ja.txt; do
  mapfile -t listed < <(names_in "$list" | cut -f2)
  unlisted=()
  while read -r file; do
    covered=no
    for name in "${listed[@]}"; do
      [[ $file == "$name" || ($name == */ && $file == "$name"*) ]] && covered=yes && break
    done
    [[ $covered == yes ]] || unlisted+=("$file")
  done < <(cd "$pkg" && find . -type f ! -path "./$list" | sed 's|^\./||' | LC_ALL=C sort)
  check "$list lists every file in the zip${unlisted[*]:+ (not listed: ${unlisted[*]})}" test ${#unlisted[@]} -eq 0
done

# Nothing in the binaries names the folder they were built in: this checkout,
# or the one whose build/package/ holds the zip.
build_root=$root
[[ $(dirname "$zip") == */build/package ]] && build_root=$(cd "$(dirname "$zip")/../.." && pwd)
while read -r binary; do
  check "$binary names neither $root nor $build_root" \
    bash -c '! grep -q -a -F -e "$1" -e "$2" "$3"' - "$root" "$build_root" "$pkg/$binary"
done < <(cd "$pkg" && find . -type f \( -name '*.dll' -o -name '*.exe' -o -name '*.html' \) | sed 's|^\./||' | sort)
# The entries in byte order, so that two builds list them alike.
entries=$(cmake -E tar tf "$zip")
check "the zip's entries are in byte order" test "$entries" = "$(LC_ALL=C sort <<<"$entries")"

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
check "atsrec.ini is recorder/atsrec.ini" same_text "$pkg/atsrec.ini" "$root/recorder/atsrec.ini"
check "x64/atsrec.dll is a 64-bit DLL" format_is "$pkg/x64/atsrec.dll" x86_64-w64-mingw32-objdump pei-x86-64
check "x86/atsrec.dll is a 32-bit DLL" format_is "$pkg/x86/atsrec.dll" i686-w64-mingw32-objdump pei-i386
check "x64/atsrec.dll imports only system DLLs" only_system_imports "$pkg/x64/atsrec.dll" x86_64-w64-mingw32-objdump
check "x86/atsrec.dll imports only system DLLs" only_system_imports "$pkg/x86/atsrec.dll" i686-w64-mingw32-objdump

# --- under Wine -------------------------------------------------------------
for arch in x64 x86; do
  # -O2, as the release builds: GCC 12's -O3 trips its own -Wrestrict on
  # std::string copies.
  set_up cmake -S "$root/tests/package" -B "$root/build/pkg-test-$arch" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake"
  set_up cmake --build "$root/build/pkg-test-$arch"
done
# One server for the whole test, and the prefix; the clean-up ends the server
# (cmake/wine-run.sh says why).
set_up wine start-server

ini_value() {  # ini_value FILE KEY: the value of the first live KEY= line
  sed -n -E "s/^[[:space:]]*$2[[:space:]]*=[[:space:]]*(.*[^[:space:]])[[:space:]]*\r?\$/\1/p" "$1" | tr -d '\r' | head -n 1
}

# stop_in CWD DLL RELEASE CLOSE CLOSETIME: the loader drives a stop through the
# DLL from the simulator's current directory CWD, expecting those key codes and
# that closing time to be in effect.
# Under the ANSI code page $code_page (1252 unless set).
stop_in() {
  (cd "$1" && wine --code-page "${code_page:-1252}" "$loader" "$(winpath "$2")" "$3" "$4" "$5")
}

# dll_in DIR: DIR made afresh holding only this architecture's DLL.
dll_in() {
  mkdir -p "$1"
  cp "$pkg/$arch/doorctl.dll" "$1/"
}

# A folder name that no ANSI code page holds whole: Japanese and accented Latin.
mixed='車両 Zürich'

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
  sed -E -e 's/^closetime=5000(\r?)$/closetime=1000\1/' -e 's/^DoorL=D(\r?)$/DoorL=A1\1/' "$pkg/doorctl.ini" >"$edited/doorctl.ini"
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

  # In a folder of such a name the DLL finds, writes and reads its own file,
  # whatever the code page.
  for code_page in 1252 932; do
    odd="$work/$mixed $arch $code_page"
    dll_in "$odd"
    check "$arch, code page $code_page: from '$mixed' the DLL runs a stop on the defaults" \
      stop_in "$cwd" "$odd/doorctl.dll" 7 8 5000
    check "$arch, code page $code_page: ...and writes its doorctl.ini there" \
      test "$(ini_value "$odd/doorctl.ini" DoorL)" = D
    printf '[DATA]\r\nclosetime=1000\r\n[Key]\r\nDoorL=A1\r\n' >"$odd/doorctl.ini"
    check "$arch, code page $code_page: ...and reads it there (key A1, 1000 ms)" \
      stop_in "$cwd" "$odd/doorctl.dll" 1 8 1000
  done
  unset code_page
done
check "the shipped doorctl.ini keeps re-opening off (no live ReOpen line)" \
  test -z "$(ini_value "$pkg/doorctl.ini" ReOpen)"
check "the shipped doorctl.ini sets doorlock=1" test "$(ini_value "$pkg/doorctl.ini" doorlock)" = 1

# atshost_in DIR ARCH ARGUMENT...: that architecture's atshost.exe, run from DIR
# under the ANSI code page $code_page (1252 unless set).
atshost_in() {
  local dir=$1 arch=$2
  shift 2
  (cd "$dir" && wine --code-page "${code_page:-1252}" "$pkg/$arch/atshost.exe" "$@")
}
# refuses HOST_ARCH DLL_ARCH COMMAND: the other architecture's DLL gets exit
# status 2 and one line that names the atshost.exe to use, no checks run.
refuses() {
  local out status=0
  out=$(atshost_in "$pkg" "$1" "$3" "$2\\doorctl.dll" ${4:+"$4"} 2>&1) || status=$?
  if [[ $status -eq 2 && $(wc -l <<<"$out") -eq 1 && $out == *"$2\\atshost.exe"* ]]; then return 0; fi
  echo "  exit status $status, output:"
  echo "$out" | sed 's/^/  | /'
  return 1
}

if [[ $with_host == yes ]]; then
  check "x64/atshost.exe is a 64-bit program" format_is "$pkg/x64/atshost.exe" x86_64-w64-mingw32-objdump pei-x86-64
  check "x86/atshost.exe is a 32-bit program" format_is "$pkg/x86/atshost.exe" i686-w64-mingw32-objdump pei-i386
  for arch in x64 x86; do
    other=$([[ $arch == x64 ]] && echo x86 || echo x64)
    check "$arch/atshost.exe lint passes the shipped doorctl.ini" \
      atshost_in "$pkg" $arch lint doorctl.ini
    for scenario in "$pkg"/scenarios/*; do
      [[ -e $scenario ]] || continue
      name=scenarios/$(basename "$scenario")
      check "$arch/atshost.exe run $arch/doorctl.dll $name" \
        atshost_in "$pkg" $arch run "$arch\\doorctl.dll" "${name//\//\\}"
    done
    check "$arch/atshost.exe validate $arch/doorctl.dll passes every check" \
      atshost_in "$pkg" $arch validate "$arch\\doorctl.dll" --frames 20000
    check "$arch/atshost.exe run $other/doorctl.dll: one line naming $other\\atshost.exe, exit status 2" \
      refuses $arch $other run 'scenarios\typical-stop.scn'
    check "$arch/atshost.exe validate $other/doorctl.dll: one line naming $other\\atshost.exe, exit status 2" \
      refuses $arch $other validate
  done
  # Plugin, scenario and picture in a folder of a name no code page holds.
  for code_page in 1252 932; do
    for arch in x64 x86; do
      odd="$work/$mixed host $arch $code_page"
      dll_in "$odd"
      cp "$pkg/scenarios/typical-stop.scn" "$odd/"
      check "$arch/atshost.exe, code page $code_page: run from '$mixed' with its picture there" \
        atshost_in "$work" $arch run "$odd/doorctl.dll" "$odd/typical-stop.scn" --svg "$odd/stop.svg"
      check "$arch/atshost.exe, code page $code_page: ...the picture is there" test -s "$odd/stop.svg"
      check "$arch/atshost.exe, code page $code_page: validate from '$mixed' in child processes" \
        atshost_in "$work" $arch validate "$odd/doorctl.dll" --include 'version,documented-order'
    done
  done
  unset code_page
fi

echo "package: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
