#!/usr/bin/env bash
# Installs the Debian packages of the named groups in scripts/packages.txt
# that are missing; with no group named, those of every group.
#   scripts/install-deps.sh [GROUP...]      e.g. scripts/install-deps.sh cmake native
# As root it runs apt-get; otherwise it prints the exact command and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=$here/packages.txt

# "group package [command]" for every package line, comments and blanks left
# out. A package line may name a command after the package: the package is
# then wanted only where no such command is on PATH (a Node from elsewhere
# brings its own npm, which Debian's npm package conflicts with).
table=$(awk '
  { sub(/#.*/, "") }
  /^[[:space:]]*$/ { next }
  /^[[:space:]]*\[[^]]+\][[:space:]]*$/ { group = $0; gsub(/[][[:space:]]/, "", group); next }
  { if (group == "") { print "packages.txt:" NR ": a package outside any group" > "/dev/stderr"; exit 1 }
    print group, $1, $2 }' "$list")

groups=("$@")
if [[ ${#groups[@]} -eq 0 ]]; then
  mapfile -t groups < <(awk '!seen[$1]++ { print $1 }' <<<"$table")
fi
wanted=()
for group in "${groups[@]}"; do
  mapfile -t in_group < <(awk -v g="$group" '$1 == g { print $2, $3 }' <<<"$table")
  if [[ ${#in_group[@]} -eq 0 ]]; then
    echo "install-deps: no group [$group] in $list" >&2
    exit 2
  fi
  for line in "${in_group[@]}"; do
    read -r pkg command <<<"$line"
    [[ -n $command ]] && command -v "$command" >/dev/null && continue
    wanted+=("$pkg")
  done
done
[[ ${#wanted[@]} -eq 0 ]] && exit 0
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')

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
