#!/usr/bin/env bash
# Builds the native plugin and loads it once from a fresh folder, showing the
# settings file it writes beside itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target doorctl
dir=$(mktemp -d)
cp build/native/doorctl.so "$dir/"
(cd "$dir" && python3 -c 'import ctypes,sys; lib=ctypes.CDLL(sys.argv[1]); print("plugin version", hex(lib.GetPluginVersion()))' "$dir/doorctl.so")
echo "settings file written beside the plugin, $dir/doorctl.ini:"
cat "$dir/doorctl.ini"
