#!/usr/bin/env bash
# The release package: makes the zip with the README's command, then unpacks
# it, checks what it holds and loads both DLLs under Wine with the shipped
# settings file (tests/package/run.sh). Meanwhile a second, clean build runs
# from a copy of the tree in another folder; the two must give the same bytes
# (tests/package/compare.sh).
source "$(dirname "$0")/../common.sh"
timed_step
needs cmake windows package

# The tracked and the new files as they are in the working tree, in a folder
# of another name and depth; the commit's time from this checkout's history.
other=$scratch/another/folder/doorctl
mkdir -p "$other"
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$other" -xf -
git_dir=$(git rev-parse --absolute-git-dir)

# Here first, with the whole machine: after the Windows step its MinGW builds
# are already done (scripts/package.sh builds in the presets' folders). Then
# the build from nothing in the other folder, the one that takes the time,
# while the package test, which mostly waits on one Wine program at a time,
# runs on the zip made here.
echo "== package: building here"
timeout 1200 scripts/package.sh >"$scratch/here.log" 2>&1 ||
  { echo "package: the build here failed:"; cat "$scratch/here.log"; exit 1; }
tail -n 1 "$scratch/here.log"
zip=$(ls build/package/doorctl-*-windows.zip)
echo "== package: building in $other, and the package test"
timeout 600 tests/package/run.sh "$zip" >"$scratch/test.log" 2>&1 &
package_test=$!
status=0 built=yes
(cd "$other" && GIT_DIR=$git_dir timeout 1200 scripts/package.sh) >"$scratch/other.log" 2>&1 ||
  { status=1 built=no; echo "package: the build in $other failed:"; cat "$scratch/other.log"; }
wait $package_test || status=1
cat "$scratch/test.log"
if [[ $built == yes ]]; then
  tests/package/compare.sh "$zip" "$(ls "$other"/build/package/doorctl-*-windows.zip)" || status=1
fi
exit $status
