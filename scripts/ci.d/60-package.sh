#!/usr/bin/env bash
# The release package: makes the zip with the README's command, then unpacks
# it, checks what it holds and loads both DLLs under Wine with the shipped
# settings file (tests/package/run.sh). At the same time a second, clean
# build runs from a copy of the tree in another folder; the two must give the
# same bytes (tests/package/compare.sh).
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

# Half the machine's jobs each (nproc, and so each build's count, honours
# OMP_NUM_THREADS).
half=$(((jobs + 1) / 2))
echo "== package: building here and in $other"
OMP_NUM_THREADS=$half timeout 1200 scripts/package.sh >"$scratch/here.log" 2>&1 &
here=$!
(cd "$other" && GIT_DIR=$git_dir OMP_NUM_THREADS=$half timeout 1200 scripts/package.sh) >"$scratch/other.log" 2>&1 &
there=$!
status=0
wait $here || { status=1; echo "package: the build here failed:"; cat "$scratch/here.log"; }
wait $there || { status=1; echo "package: the build in $other failed:"; cat "$scratch/other.log"; }
[[ $status -eq 0 ]] || exit 1
tail -n 1 "$scratch/here.log"
zip=$(ls build/package/doorctl-*-windows.zip)
other_zip=$(ls "$other"/build/package/doorctl-*-windows.zip)

status=0
tests/package/compare.sh "$zip" "$other_zip" || status=1
timeout 600 tests/package/run.sh "$zip" || status=1
exit $status
