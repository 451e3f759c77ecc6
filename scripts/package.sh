#!/usr/bin/env bash
# Builds the release: both MinGW-w64 DLLs (x64, x86), the recording proxy, the
# test host for each architecture and the desk cab's page, then CPack's
# doorctl-VERSION-windows.zip in build/package/. Prints the zip's path last.
source "$(dirname "$0")/common.sh"
needs cmake windows

# Builds in folders of their own, so the presets' test builds stay as they
# are. The presets' optimisation (-O2, the one the Wine tests cover), stripped:
# the debug info is of no use to a vehicle author. (-O3 trips GCC 12's
# -Wrestrict false positive on std::string copies.)
release_flags=(
  -DDOORCTL_TESTS=OFF
  -DDOORCTL_BENCH=OFF
  "-DCMAKE_MODULE_LINKER_FLAGS=-s"
  "-DCMAKE_EXE_LINKER_FLAGS=-s"
)
for arch in x64 x86; do
  echo "== package: doorctl.dll, atsrec.dll and atshost.exe for $arch"
  cmake --preset "mingw-$arch" -B "build/pkg-$arch" "${release_flags[@]}" >/dev/null
  cmake --build "build/pkg-$arch" -j "$jobs" --target doorctl atsrec atshost
done
atshost=$PWD/build/pkg-x64/host/atshost.exe
atshost_x86=$PWD/build/pkg-x86/host/atshost.exe

# The desk cab's page, beside the manual that links to it.
echo "== package: the desk cab"
cab=$(scripts/cab.sh | tail -n 1)
[[ -f $cab ]] || { echo "package: the desk cab's page was not built" >&2; exit 1; }

echo "== package: zip"
cmake -S packaging -B build/package \
  -DDOORCTL_X64_DIR="$PWD/build/pkg-x64" \
  -DDOORCTL_X86_DIR="$PWD/build/pkg-x86" \
  -DDOORCTL_ATSHOST="$atshost" \
  -DDOORCTL_ATSHOST_X86="$atshost_x86" \
  -DDOORCTL_CAB_PAGE="$cab" >/dev/null
rm -f build/package/doorctl-*-windows.zip
(cd build/package && cpack --config CPackConfig.cmake >/dev/null)
zip=$(ls build/package/doorctl-*-windows.zip)
echo "package: $PWD/$zip"
