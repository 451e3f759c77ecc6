#!/usr/bin/env bash
# Builds the desk cab, the plugin's core in a web page (build/web/cab.html),
# and prints the page's path: open it in any current browser, from disk.
#   scripts/cab.sh           build, print the path
#   scripts/cab.sh --serve   and serve build/web on 127.0.0.1 only (port 8765,
#                            or CAB_PORT), printing the URL; Ctrl-C stops it
source "$(dirname "$0")/common.sh"
serve=no
case ${1:-} in
  "") ;;
  --serve) serve=yes ;;
  *) echo "usage: scripts/cab.sh [--serve]" >&2; exit 2 ;;
esac
needs cmake web
build_preset web -- cab_page >/dev/null
page=$PWD/build/web/cab.html
[[ -f $page ]] || { echo "cab: $page was not built" >&2; exit 1; }
echo "$page"
if [[ $serve == yes ]]; then
  exec node web/serve.mjs build/web cab.html "${CAB_PORT:-8765}"
fi
