#!/usr/bin/env bash
# Installs the Debian packages in scripts/packages.txt that are missing.
# As root it runs apt-get; otherwise it prints the exact command and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages.txt" | awk '{print $1}')

needs_i386=no
missing=()
for pkg in "${wanted[@]}"; do
  [[ $pkg == *:i386 ]] && needs_i386=yes
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

add_arch=""
if [[ $needs_i386 == yes ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  add_arch="dpkg --add-architecture i386 && "
fi
cmd="${add_arch}apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Run as root:" >&2
  echo "  $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
bash -c "$cmd"
