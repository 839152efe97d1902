#!/bin/bash
# Installs what is missing, builds everything and runs every test: the unit
# and end-to-end tests (also under AddressSanitizer and UBSan), the tests of
# the engine's threads under ThreadSanitizer, the GTK backend under Xvfb, each
# fuzz target briefly and each benchmark once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
# The compiler cache keys on paths relative to the checkout, so a fresh clone
# elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

"$root/scripts/install-deps.sh"

echo "== layers"
"$root/scripts/check-layers.sh"

echo "== one object of each library alone, in a fresh tree"
"$root/scripts/check-fresh-build.sh" build/fresh

echo "== build"
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build with sanitizers"
"$root/scripts/build.sh" build/sanitize -DCMAKE_BUILD_TYPE=Debug -DOMBREL_SANITIZE=ON -DOMBREL_GTK=OFF -DOMBREL_BENCH=OFF
echo "== build fuzz targets"
CC=clang CXX=clang++ "$root/scripts/build.sh" build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_FUZZ=ON

echo "== fuzz (a few seconds each, several at once)"
fuzz_seconds="${OMBREL_FUZZ_SECONDS:-5}"
# The targets work in a private folder removed at exit: keep artifacts here.
mkdir -p "$root/build/fuzz/artifacts" "$root/build/fuzz/logs"
run_fuzz_target() {
  local target="$1" name corpus seeds=()
  name="$(basename "$target")"
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
  if "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$root/build/fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" \
      > "$root/build/fuzz/logs/$name.log" 2>&1; then
    # The fuzzer's closing "Done" line, which the leak checker's list of
    # suppressions used may follow.
    local summary
    summary="$(grep -a '^Done ' "$root/build/fuzz/logs/$name.log" | tail -n 1)"
    [ -n "$summary" ] || summary="$(grep -a -v '^$' "$root/build/fuzz/logs/$name.log" | tail -n 1)"
    echo "-- $name: $summary"
  else
    echo "-- $name FAILED:"
    tail -n 40 "$root/build/fuzz/logs/$name.log"
    return 1
  fi
}
export -f run_fuzz_target
export root fuzz_seconds
fuzz_targets=()
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] && fuzz_targets+=("$target")
done
# Each target is one process on one core; half the cores leave room for the
# targets' own threads.
printf '%s\n' "${fuzz_targets[@]}" | xargs -P "$(( jobs > 2 ? jobs / 2 : 1 ))" -I{} bash -c 'run_fuzz_target "$1"' _ {}

echo "== benchmarks (once, briefly)"
build/release/bench/ombrel_bench --benchmark_min_time=0.01 2>&1 | tail -n +1

echo "== tests with sanitizers"
# The repeated runs compare three runs of each game here; the release tree
# runs ten.
if ! OMBREL_REPEATED_RUNS=3 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" > build/sanitize/ctest.log 2>&1; then
  cat build/sanitize/ctest.log
  exit 1
fi
tail -n 3 build/sanitize/ctest.log

echo "== build with ThreadSanitizer (the engine and the tests of its threads)"
tsan_tests=(ombrel_platform_tests ombrel_media_tests ombrel_app_tests)
"$root/scripts/build.sh" build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_TSAN=ON -DOMBREL_GTK=OFF \
  -DOMBREL_BENCH=OFF -- ombrel-headless "${tsan_tests[@]}"
echo "== tests of the threads under ThreadSanitizer"
# The platform, media and app tests: the sound thread, the music decoder and
# feeder, movies, launched programs' watchers, the headless clock and the
# repeated runs. Every report, in a test or in an engine it started, fails.
rm -rf build/tsan/reports && mkdir -p build/tsan/reports
# The repeated runs compare two runs of each game here.
if ! TSAN_OPTIONS="log_path=$root/build/tsan/reports/tsan second_deadlock_stack=1" OMBREL_REPEATED_RUNS=2 \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L '^(platform|media|app)$' \
      > build/tsan/ctest.log 2>&1; then
  cat build/tsan/ctest.log
  exit 1
fi
tail -n 3 build/tsan/ctest.log
if compgen -G "build/tsan/reports/tsan*" >/dev/null; then
  cat build/tsan/reports/tsan*
  exit 1
fi

echo "== tests"
ctest --test-dir build/release --output-on-failure -j "$jobs"
