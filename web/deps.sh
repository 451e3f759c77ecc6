#!/usr/bin/env bash
# The Debian packages the desk cab needs, installed when missing (as root), or
# the exact apt-get line to run (otherwise, and then it fails).
#   web/deps.sh            emscripten and what it runs on: the page's build
#   web/deps.sh browser    and Chromium and Node: the browser tests, which
#                          drive Chromium over its DevTools pipe and need
#                          nothing else
# Node may come from elsewhere: any `node` on PATH does.
set -euo pipefail
wanted=(emscripten node-acorn)
if [[ ${1:-} == browser ]]; then
  wanted+=(chromium)
  command -v node >/dev/null || wanted+=(nodejs)
fi
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Run as root:" >&2
  echo "  $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
bash -c "$cmd"
