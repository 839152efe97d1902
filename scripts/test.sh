#!/bin/bash
# Installs what is missing, builds everything and runs every test: the unit
# and end-to-end tests (also under AddressSanitizer and UBSan), the GTK
# backend under Xvfb, each fuzz target briefly and each benchmark once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

echo "== build"
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build with sanitizers"
"$root/scripts/build.sh" build/sanitize -DCMAKE_BUILD_TYPE=Debug -DOMBREL_SANITIZE=ON -DOMBREL_GTK=OFF -DOMBREL_BENCH=OFF
echo "== build fuzz targets"
CC=clang CXX=clang++ "$root/scripts/build.sh" build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_FUZZ=ON

echo "== fuzz (a few seconds each)"
fuzz_seconds="${OMBREL_FUZZ_SECONDS:-5}"
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
  echo "-- $name"
  # The targets work in a private folder removed at exit: keep artifacts here.
  mkdir -p "$root/build/fuzz/artifacts"
  "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$root/build/fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" 2>&1 | tail -n 2
done

echo "== benchmarks (once, briefly)"
build/release/bench/ombrel_bench --benchmark_min_time=0.01 2>&1 | tail -n +1

echo "== tests with sanitizers"
if ! ctest --test-dir build/sanitize --output-on-failure -j "$jobs" > build/sanitize/ctest.log 2>&1; then
  cat build/sanitize/ctest.log
  exit 1
fi
tail -n 3 build/sanitize/ctest.log

echo "== tests"
ctest --test-dir build/release --output-on-failure -j "$jobs"
