#!/bin/bash
# Measures a large picture's load as a player waits for it: whole
# ombrel-headless processes whose script is `bg "big.jpg",1` and `end`,
# beside `djpeg -outfile /dev/null big.jpg` (the library decoding the same
# file alone, start-up included) and the engine with a script that only ends
# (its fixed start-up cost), in the same run, interleaved. Prints the best and
# the median of REPEATS runs of each, and the engine's time over djpeg's.
#   measure-picture-load.sh [WIDTHxHEIGHT] [REPEATS] [BUILD_DIR]
set -euo pipefail
size="${1:-3200x2400}"
repeats="${2:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/measure-common.sh"
build="${3:-$root/build/release}"
require_headless "$build"
command -v convert >/dev/null ||
  { echo "ImageMagick's convert makes the picture: apt-get install imagemagick" >&2; exit 2; }
command -v djpeg >/dev/null || { echo "djpeg is the anchor: apt-get install libjpeg-turbo-progs" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bg" "$work/empty"
# A picture with detail at every scale, as a photograph has (4:2:0, quality 90).
convert -seed 7 -size "$size" plasma:fractal -quality 90 "$work/bg/big.jpg"
printf '*define\ngame\n*start\nbg "big.jpg",1\nend\n' > "$work/bg/0.txt"
printf '*define\ngame\n*start\nend\n' > "$work/empty/0.txt"

# The engine on one of the two games.
run_engine() { seconds_of "$engine" --game "$work/$1" --lock-dir "$work" --temp-dir "$work"; }

"$engine" --game "$work/bg" --lock-dir "$work" --temp-dir "$work" >/dev/null 2>&1 ||
  { echo "the engine does not load the picture" >&2; exit 1; }
declare -a djpeg_times bg_times empty_times
for ((i = 0; i < repeats; ++i)); do
  djpeg_times+=("$(seconds_of djpeg -outfile /dev/null "$work/bg/big.jpg")")
  bg_times+=("$(run_engine bg)")
  empty_times+=("$(run_engine empty)")
done

djpeg_bm="$(best_median "${djpeg_times[@]}")"
bg_bm="$(best_median "${bg_times[@]}")"
empty_bm="$(best_median "${empty_times[@]}")"
awk -v d="$djpeg_bm" -v b="$bg_bm" -v e="$empty_bm" -v size="$size" -v n="$repeats" 'BEGIN {
  split(d, dv, " "); split(b, bv, " "); split(e, ev, " ");
  printf "%s JPEG, %d runs each (best, median):\n", size, n
  printf "  djpeg -outfile /dev/null: %.3f s, %.3f s\n", dv[1], dv[2]
  printf "  ombrel-headless bg:       %.3f s, %.3f s (engine / djpeg: %.2fx, %.2fx)\n", bv[1], bv[2],
    bv[1] / dv[1], bv[2] / dv[2]
  printf "  ombrel-headless start-up: %.3f s, %.3f s (a script that only ends)\n", ev[1], ev[2] }'
