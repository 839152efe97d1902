#!/bin/bash
# Measures the interpreter as a game sees it: whole ombrel-headless processes
# running a game whose script is a counting loop (add / if / goto) or a string
# loop (add of strings, mid, len, comparisons), beside lua5.4 running the same
# loops with a global variable, in the same run. Prints the best and the
# median of REPEATS runs, in statements a second, and the ratio to Lua.
#   measure-interpreter.sh [ITERATIONS] [REPEATS] [BUILD_DIR]
set -euo pipefail
iterations="${1:-10000000}"
repeats="${2:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/measure-common.sh"
build="${3:-$root/build/release}"
require_headless "$build"
lua="$(command -v lua5.4 || true)"
[ -n "$lua" ] || echo "lua5.4 is not installed (apt-get install lua5.4): the Lua figures are left out" >&2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each loop as a game folder and as a Lua file. The statements an iteration
# runs are counted one way in both loops: an `if` and the command it runs
# (`goto`, `add`) are two statements, the test and the command; the loop's
# label line is none.
mkdir -p "$work/count" "$work/string"
printf '*define\ngame\n*start\n*l\nadd %%0,1\nif %%0 < %d goto *l\nend\n' "$iterations" > "$work/count/0.txt"
count_statements=3  # add, if + goto
cat > "$work/count.lua" <<EOF
x = 0
::l::
x = x + 1
if x < $iterations then goto l end
EOF
printf '%s\n' '*define' 'game' '*start' '*l' 'mov $1,"abcdefgh"' 'add $1,"ij"' 'mid $2,$1,2,3' 'len %1,$1' \
  'if $2 == "cde" add %0,1' "if %0 < $iterations goto *l" 'end' > "$work/string/0.txt"
string_statements=8  # mov, add, mid, len, if + add, if + goto
cat > "$work/string.lua" <<EOF
x = 0
::l::
s = "abcdefgh"
s = s .. "ij"
t = string.sub(s, 3, 5)
n = #s
if t == "cde" then x = x + 1 end
if x < $iterations then goto l end
EOF

# Best and median of REPEATS runs, in seconds.
measure() {
  local times=() t
  for ((i = 0; i < repeats; ++i)); do
    t="$(seconds_of "$@")"
    times+=("$t")
  done
  best_median "${times[@]}"
}

report() {
  local name="$1" statements="$2" engine_times lua_times
  engine_times="$(measure "$engine" --game "$work/$name" --lock-dir "$work" --temp-dir "$work")"
  awk -v t="$engine_times" -v n="$iterations" -v s="$statements" -v name="$name" 'BEGIN {
    split(t, v, " ");
    printf "%s loop, ombrel-headless: best %.2f s (%.1f M statements/s), median %.2f s (%.1f M/s)\n",
      name, v[1], n * s / v[1] / 1e6, v[2], n * s / v[2] / 1e6 }'
  [ -n "$lua" ] || return 0
  lua_times="$(measure "$lua" "$work/$name.lua")"
  awk -v e="$engine_times" -v l="$lua_times" -v name="$name" 'BEGIN {
    split(e, a, " "); split(l, b, " ");
    printf "%s loop, lua5.4: best %.2f s, median %.2f s; engine / Lua time: best %.2fx, median %.2fx\n",
      name, b[1], b[2], a[1] / b[1], a[2] / b[2] }'
}

echo "statements as run, an if and the command it runs being two:" \
  "$count_statements an iteration of the count loop, $string_statements of the string loop"
report count "$count_statements"
report string "$string_statements"
