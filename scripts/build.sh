#!/bin/bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
set -euo pipefail
dir="$1"
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
ninja -C "$dir"
