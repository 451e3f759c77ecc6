#!/bin/sh
# Runs a Windows program under Wine in a prefix of the build's own:
#   wine-run.sh PREFIX [--code-page N] [--language L] PROGRAM [ARGUMENT...]
# PROGRAM "wineserver" runs the prefix's server tool instead (e.g. -k).
# PROGRAM "start-server" starts the prefix's server to stay up until
# "stop-server" (or a quarter of an hour after its last program, should the
# caller never say), and creates the prefix (a copy of one kept in
# build/wine-templates) or updates it (wineboot --init): a
# server left to end by itself ends a moment after its last program, and a
# program that starts just then fails at once ("wine client error:0: recvmsg:
# Connection reset by peer"), which on a busy machine happens to any test now
# and then. A server already up is kept, so that a setup run again (ctest
# --repeat) takes none away from the programs running in it. The server and
# the prefix's own processes, which stay up with it, write to
# PREFIX-server.log: whoever starts them never waits on their output.
# PROGRAM "stop-server" ends the server and every program in the prefix, if
# a server is up, and waits until it is gone.
# The prefix is never the user's own; the tests' setup fixture creates it.
#
# The program sees the same environment whatever the caller's locale: Wine
# takes the Windows ANSI code page from the name of the C library's locale
# and the encoding of Unix file names from that locale's character set, so
# both are set here. --code-page picks the ANSI code page (1252, the default,
# or 932); the program finds the number in DOORCTL_CODE_PAGE and the tests
# fail when GetACP() differs from it. The locale would also pick the desk
# programs' language (Japanese at 932), so LANGUAGE keeps their messages in
# English, whatever the code page, unless --language names another ("ja"), or
# "system" leaves the choice to the locale as a Windows user's would be.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 PREFIX [--code-page N] [--language L] PROGRAM [ARGUMENT...]" >&2; exit 2; }
WINEPREFIX=$1
shift
code_page=1252
if [ "$1" = --code-page ]; then
  [ $# -ge 3 ] || { echo "$0: --code-page needs a number and a program" >&2; exit 2; }
  code_page=$2
  shift 2
fi
language=en
if [ "$1" = --language ]; then
  [ $# -ge 3 ] || { echo "$0: --language needs a language and a program" >&2; exit 2; }
  language=$2
  shift 2
fi
case $code_page in
  1252) locale=en_US.UTF-8 ;;
  932) locale=ja_JP.UTF-8 ;;
  *) echo "$0: no locale known for code page $code_page (1252 or 932)" >&2; exit 2 ;;
esac
# Wine needs only the locale's name: the C library's built-in UTF-8 locale,
# found under that name, keeps file names in UTF-8 with no locale generated.
builtin=/usr/lib/locale/C.utf8
[ -d "$builtin" ] || { echo "$0: $builtin is missing (package libc-bin)" >&2; exit 2; }
LOCPATH=${WINEPREFIX%/}-locales
mkdir -p "$LOCPATH"
# Tests start in parallel: whoever links first wins, the others find it.
[ -e "$LOCPATH/$locale" ] || ln -s "$builtin" "$LOCPATH/$locale" 2>/dev/null || true
[ -e "$LOCPATH/$locale" ] || { echo "$0: cannot make $LOCPATH/$locale" >&2; exit 2; }
unset LANG LANGUAGE LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER \
  LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
LC_ALL=$locale
DOORCTL_CODE_PAGE=$code_page
if [ "$language" != system ]; then
  LANGUAGE=$language
  export LANGUAGE
fi
# A caller's Wine settings would pick another build of Wine or its server,
# and a display would let Wine open windows.
unset WINEARCH WINESERVER WINELOADER WINEDLLPATH DISPLAY WAYLAND_DISPLAY
# Wine's own diagnostics would bury the tests' output. No Mono or Gecko
# download prompt, no desktop menu entries for a throwaway prefix.
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES LOCPATH LC_ALL DOORCTL_CODE_PAGE
if [ "$1" = start-server ]; then
  log=${WINEPREFIX%/}-server.log
  # A prefix made from nothing takes wineboot half a minute and more on a
  # small machine, and a run of the tests makes several; a copy of one made
  # once for this build of Wine takes seconds. The first caller makes it,
  # under a lock, in the build folder beside this script's tree; wineboot
  # below brings a copy up to date as it would any prefix.
  if [ ! -d "$WINEPREFIX" ]; then
    templates=$(cd "$(dirname "$0")/.." && pwd)/build/wine-templates
    mkdir -p "$templates"
    template=$templates/$(wine --version | tr -c 'A-Za-z0-9.+\n-' _)
    (
      flock 9
      if [ ! -d "$template" ]; then
        rm -rf "$template.new"
        WINEPREFIX=$template.new wine wineboot --init </dev/null >>"$log" 2>&1 &&
          WINEPREFIX=$template.new wineserver -w &&
          mv "$template.new" "$template"
      fi
    ) 9>"$templates/lock"
    [ -d "$template" ] && cp -a "$template" "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  # Exit status 2: a server is up already.
  status=0
  wineserver -p900 </dev/null >>"$log" 2>&1 || status=$?
  if [ $status -eq 0 ] || [ $status -eq 2 ]; then
    wine wineboot --init </dev/null >>"$log" 2>&1 || status=$?
  fi
  if [ $status -ne 0 ] && [ $status -ne 2 ]; then
    echo "$0: cannot start the server of $WINEPREFIX (exit $status):" >&2
    cat "$log" >&2
    exit 1
  fi
  exit 0
fi
if [ "$1" = stop-server ]; then
  wineserver -k >/dev/null 2>&1 || exit 0
  exec wineserver -w
fi
if [ "$1" = wineserver ]; then
  shift
  exec wineserver "$@"
fi
exec wine "$@"
