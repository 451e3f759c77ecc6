#!/bin/sh
# Runs a Windows program under Wine in a prefix of the build's own:
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# PROGRAM "wineserver" runs the prefix's server tool instead (e.g. -w).
# The prefix is never the user's own; the tests' setup fixture creates it.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM [ARGUMENT...]" >&2; exit 2; }
WINEPREFIX=$1
shift
# Wine's own diagnostics would bury the tests' output. No Mono or Gecko
# download prompt, no desktop menu entries for a throwaway prefix.
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ "$1" = wineserver ]; then
  shift
  exec wineserver "$@"
fi
exec wine "$@"
