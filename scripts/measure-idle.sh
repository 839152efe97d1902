#!/bin/bash
# Measures what a game resting in a click wait costs: plays the demo in the
# real GTK window under Xvfb, lets it reach its first click wait, then prints
# the engine's CPU use over the next N seconds (from /proc), as a percentage
# of one core.
#   measure-idle.sh [SECONDS] [WARM_UP_SECONDS] [BUILD_DIR]
set -euo pipefail
seconds="${1:-10}"
warmup="${2:-35}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${3:-$root/build/release}"
engine="$build/ombrel"
[ -x "$engine" ] || { echo "no $engine: build the release tree first" >&2; exit 2; }

play="$(mktemp -d)"
trap 'rm -rf "$play"' EXIT
cp -r "$root/demo/." "$play/"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  engine="$1"; game="$2"; warmup="$3"; seconds="$4"
  "$engine" "$game" &
  pid=$!
  ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then echo "the engine ended before the measurement" >&2; exit 1; fi
  hz=$(getconf CLK_TCK)
  before=$(ticks); start=$(date +%s.%N)
  sleep "$seconds"
  after=$(ticks); end=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v t="$((after - before))" -v hz="$hz" -v a="$start" -v b="$end" \
    "BEGIN { printf \"idle click wait: %.2f %% of one core over %.1f s\\n\", 100 * t / hz / (b - a), b - a }"
' _ "$engine" "$play" "$warmup" "$seconds"
