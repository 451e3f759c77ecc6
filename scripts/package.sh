#!/usr/bin/env bash
# Builds the release: both MinGW-w64 DLLs (x64, x86), the recording proxy, the
# test host for each architecture and the desk cab's page, then
# build/package/doorctl-VERSION-windows.zip with its .sha256. Prints the zip's
# path last.
#
# The same commit gives the same bytes, whatever the folder it is built in and
# whenever: every time stamp is the commit's (SOURCE_DATE_EPOCH, when the
# caller gives none), the binaries hold no build path and no link time, and
# the zip's entries are sorted and carry no owner and no file-system times.
source "$(dirname "$0")/common.sh"
needs cmake windows package

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "package: not a git checkout: give the commit's time as SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || { echo "package: SOURCE_DATE_EPOCH is not a number of seconds" >&2; exit 1; }
export SOURCE_DATE_EPOCH

# In the MinGW presets' own folders, which link these three as they ship
# (cmake/ShippedBinary.cmake): what the Wine tests ran is what the zip holds,
# and after the tests there is nothing left to build. The presets'
# optimisation, -O2. (-O3 trips GCC 12's -Wrestrict false positive on
# std::string copies.)
# The three builds at once, the two MinGW ones with half the jobs each: each
# spends much of its time on steps that run alone (the links, the cab's
# page), so together they take little longer than the longest. Each one's
# output goes to its log, shown if it fails.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
build_arch() {  # build_arch ARCH: doorctl.dll, atsrec.dll, atshost.exe in build/mingw-ARCH
  # A folder made here is made without the tests, which need packages of
  # their own; one the tests made stays as it is.
  local configure=()
  [[ -f build/mingw-$1/CMakeCache.txt ]] || configure=(-DDOORCTL_TESTS=OFF)
  cmake --preset "mingw-$1" "${configure[@]}" >/dev/null &&
    cmake --build --preset "mingw-$1" -j $(((jobs + 1) / 2)) --target doorctl atsrec atshost
}
echo "== package: doorctl.dll, atsrec.dll and atshost.exe for x64 and x86; the desk cab"
build_arch x64 >"$logs/x64" 2>&1 &
x64=$!
build_arch x86 >"$logs/x86" 2>&1 &
x86=$!
scripts/cab.sh >"$logs/cab" 2>&1 &
cab_build=$!
failed=()
wait $x64 || failed+=(x64)
wait $x86 || failed+=(x86)
wait $cab_build || failed+=(cab)
for part in "${failed[@]}"; do
  echo "package: the $part build failed:" >&2
  cat "$logs/$part" >&2
done
[[ ${#failed[@]} -eq 0 ]] || exit 1
atshost=$PWD/build/mingw-x64/host/atshost.exe
atshost_x86=$PWD/build/mingw-x86/host/atshost.exe
# The desk cab's page, beside the manual that links to it.
cab=$(tail -n 1 "$logs/cab")
[[ -f $cab ]] || { echo "package: the desk cab's page was not built" >&2; exit 1; }

echo "== package: zip"
cmake -S packaging -B build/package \
  -DDOORCTL_X64_DIR="$PWD/build/mingw-x64" \
  -DDOORCTL_X86_DIR="$PWD/build/mingw-x86" \
  -DDOORCTL_ATSHOST="$atshost" \
  -DDOORCTL_ATSHOST_X86="$atshost_x86" \
  -DDOORCTL_CAB_PAGE="$cab" >/dev/null
stage=$PWD/build/package/stage
rm -rf "$stage"
cmake --install build/package --prefix "$stage" >/dev/null
top=$(cd "$stage" && ls)
[[ $top =~ ^doorctl-[0-9.]+$ ]] || { echo "package: the stage holds \"$top\", not one doorctl-VERSION folder" >&2; exit 1; }
# Every entry the commit's time (zip's DOS times are local: UTC here), in
# byte order, files only, without the uid/gid and time extra fields (-X).
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
zip=$PWD/build/package/$top-windows.zip
rm -f build/package/doorctl-*-windows.zip build/package/doorctl-*-windows.zip.sha256
(cd "$stage" && find "$top" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zip" -@)
(cd build/package && sha256sum "$(basename "$zip")" >"$(basename "$zip").sha256")
echo "package: $zip"
