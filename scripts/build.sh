#!/bin/bash
# Configures and builds one build folder, all of it or the targets named
# after a "--": build.sh DIR [cmake options...] [-- targets...]
set -euo pipefail
dir="$1"
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
cmake -S "$root" -B "$dir" -G Ninja -Wno-dev "${options[@]}" >/dev/null
ninja -C "$dir" "$@"
