#!/bin/bash
# Gives the pixel and glyph kernels' figures against their goals at every
# kernel level this processor can run (portable, AVX2, AVX-512 without the
# byte-permute instructions, AVX-512 with them): each benchmark runs REPEATS
# times, and each figure is shown as its best run (the shortest time) and its
# median, with whether the goal holds, beside the median time of the memcpy of
# the same bytes that the benchmark ran in a loop of its own in the same run.
# The last columns give, at the other levels, how many times longer the kernel
# takes than at the AVX2 level, and at the portable level whether that is at
# most 4 (every kernel's portable form, SSE2 at most, stays within 4x).
#   measure-kernels.sh [REPEATS] [BUILD_DIR]
set -euo pipefail
repeats="${1:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build/release}"
bench="$build/bench/ombrel_bench"
[ -x "$bench" ] || { echo "no $bench: build the release tree with benchmarks first" >&2; exit 2; }

# figure | benchmark (an exact name) | counter | goal: the counter at least this
figures='opaque blit|BM_DrawSprite/kind:0/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|0.8
opacity blit|BM_DrawSprite/kind:1/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|-
keyed blit|BM_DrawSprite/kind:2/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|0.3
masked blit|BM_DrawSprite/kind:3/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|0.3
masked blit (cold memcpy)|BM_DrawSprite/kind:3/w:640/h:480/part:0/manual_time|ratio_to_memcpy|0.3
text sprite blit|BM_DrawSprite/kind:4/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|0.3
palette keyed blit|BM_DrawSprite/kind:5/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|0.3
palette keyed blit at opacity 128|BM_DrawSprite/kind:6/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|-
palette keyed blit, first draw of new pixels|BM_DrawSprite/kind:7/w:640/h:480/part:0/manual_time|ratio_to_hot_memcpy|-
full compose|BM_ComposeFullFrame/w:640/h:480/random_masks:0/manual_time|ratio_to_hot_memcpy|0.1667
full compose (cold memcpy)|BM_ComposeFullFrame/w:640/h:480/random_masks:0/manual_time|ratio_to_memcpy|0.1667
full compose, masked sprites|BM_ComposeFullFrame/w:640/h:480/random_masks:1/manual_time|ratio_to_hot_memcpy|0.1667
turned copy 33 deg, 1 thread|BM_DrawSpriteRotated/mode:3/angle:33/scale:100/w:640/h:480/part:0/threads:1/manual_time|ratio_to_hot_memcpy|0.1
turned masked 33 deg, 1 thread|BM_DrawSpriteRotated/mode:1/angle:33/scale:100/w:640/h:480/part:0/threads:1/manual_time|ratio_to_hot_memcpy|0.1
turned additive 33 deg, 1 thread|BM_DrawSpriteRotated/mode:5/angle:33/scale:100/w:640/h:480/part:0/threads:1/manual_time|ratio_to_hot_memcpy|0.1
cross-fade step|BM_CrossFadeStep/640/480/manual_time|ratio_to_hot_memcpy|-
mask wipe step|BM_MaskWipeStep/640/480/manual_time|ratio_to_hot_memcpy|-
soft mask fade step|BM_SoftMaskFadeStep/640/480/manual_time|ratio_to_hot_memcpy|0.125
soft mask fade step (cold memcpy)|BM_SoftMaskFadeStep/640/480/manual_time|ratio_to_memcpy|0.125
monochrome filter|BM_MonochromeFilterFrame/w:640/h:480/manual_time|ratio_to_hot_memcpy|0.5
text page from the glyph cache, 800x600|TextWindowGlyphPageFromCache/manual_time|ratio_to_hot_memcpy|0.1
first draw of bold glyphs (FreeType alone / draw)|TextWindowGlyphPageFirstDraw|ratio_to_freetype|0.6667
100 keyed sprites (share of a 60 Hz frame, at most)|BM_ComposeHundredSprites/w:640/h:480/manual_time|of_60hz_frame|-1'

levels=(portable avx2)
grep -qw avx512bw /proc/cpuinfo && levels+=(avx512)
grep -qw avx512vbmi /proc/cpuinfo && levels+=(avx512vbmi)
grep -qw avx2 /proc/cpuinfo || { echo "this processor has no AVX2: only the portable level runs" >&2; levels=(portable); }

filter="$(printf '%s\n' "$figures" | cut -d'|' -f2 | sed 's/[][().+*?^$]/\\&/g' | paste -sd'|')"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for level in "${levels[@]}"; do
  echo "running the kernels at level $level ..." >&2
  OMBREL_KERNEL_LEVEL="$level" "$bench" --benchmark_filter="^($filter)\$" --benchmark_min_time=0.2 \
    --benchmark_repetitions="$repeats" --benchmark_report_aggregates_only=false 2> /dev/null \
    | grep -v -E '_(mean|median|stddev|cv) ' > "$work/$level.txt" || true
done

echo "| figure | level | goal | best | median | met | memcpy anchor, us | time / AVX2 time | portable within 4x |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "$figures" | while IFS='|' read -r label name counter goal; do
  for level in "${levels[@]}"; do
    awk -v file="$work/$level.txt" -v name="$name" -v counter="$counter" -v goal="$goal" -v label="$label" -v level="$level" \
        -v reference="$work/avx2.txt" '
      # The benchmark prints counters with a unit prefix (9.3m is 0.0093).
      function scaled(text,   unit) {
        unit = substr(text, length(text))
        if (unit == "m") return substr(text, 1, length(text) - 1) / 1000
        if (unit == "u") return substr(text, 1, length(text) - 1) / 1000000
        if (unit == "k") return substr(text, 1, length(text) - 1) * 1000
        return text + 0
      }
      function values(file, wanted, out,   n, line, fields, i, kv) {
        n = 0
        while ((getline line < file) > 0) {
          split(line, fields, /[ \t]+/)
          if (fields[1] != name) continue
          for (i = 2; i <= length(fields); ++i) {
            split(fields[i], kv, "=")
            if (kv[1] == wanted) out[++n] = scaled(kv[2])
          }
        }
        close(file)
        return n
      }
      function median(a, n) { sorted(a, n); return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
      function sorted(a, n,   i, j, t) {
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      }
      BEGIN {
        n = values(file, counter, v)
        if (n == 0) { printf "| %s | %s | | (not run) | | | | | |\n", label, level; exit }
        sorted(v, n)
        lower = goal + 0 < 0  # a figure where smaller is better
        best = lower ? v[1] : v[n]
        mid = median(v, n)
        if (goal == "-") { goalText = "-"; met = "" }
        else if (lower) { goalText = "<= " (-goal); met = (mid <= -goal) ? "yes" : "no" }
        else { goalText = ">= " goal; met = (mid >= goal) ? "yes" : "no" }
        # The anchor the counter divides by, timed in the same run.
        anchor = ""
        anchorCounter = counter == "ratio_to_hot_memcpy" ? "hot_memcpy_us" : counter == "ratio_to_memcpy" ? "memcpy_us" : ""
        if (anchorCounter != "" && (a = values(file, anchorCounter, av)) > 0) anchor = sprintf("%.3g", median(av, a))
        versus = ""; within = ""
        if (level != "avx2" && (m = values(reference, counter, r)) > 0) {
          times = lower ? mid / median(r, m) : median(r, m) / mid
          versus = sprintf("%.2fx", times)
          if (level == "portable") within = times <= 4 ? "yes" : "no"
        }
        printf "| %s | %s | %s | %.3g | %.3g | %s | %s | %s | %s |\n", label, level, goalText, best, mid, met, anchor, versus, within
      }'
  done
done
