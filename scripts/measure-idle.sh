#!/bin/bash
# Measures what a game resting for the player costs: plays a small game of
# its own in the real GTK window under Xvfb, once for each wait (a click
# wait, a button wait, a choice), without music, with a looped Ogg and with
# a looped 0.5 s WAVE (round twice a second), lets it reach the wait, then prints over the next N seconds the engine's CPU use
# (as a percentage of one core) and its wake-ups a second (the voluntary and
# involuntary context switches of all its threads, from /proc), with the
# voluntary ones alone beside them (a loaded machine adds involuntary ones),
# and last the same figures for a process that only wakes once a sound
# device period: the floor of any wait with music.
#   measure-idle.sh [SECONDS] [WARM_UP_SECONDS] [BUILD_DIR]
# SDL_AUDIODRIVER is passed on: SDL_AUDIODRIVER=dummy gives an open sound
# device on a machine without one.
set -euo pipefail
seconds="${1:-10}"
warmup="${2:-4}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${3:-$root/build/release}"
engine="$build/ombrel"
[ -x "$engine" ] || { echo "no $engine: build the release tree first" >&2; exit 2; }
command -v sox >/dev/null || { echo "sox is needed to make the music" >&2; exit 2; }

games="$(mktemp -d)"
trap 'rm -rf "$games"' EXIT
sox -n -r 44100 -c 2 "$games/x.ogg" synth 20 sine 440 vol 0.2
sox -n -r 44100 -c 2 -b 16 "$games/x.wav" synth 0.5 sine 440 vol 0.2

# One game a measurement: the music line (or none), then the wait (the
# click wait's text is one Shift-JIS character).
declare -A waits=(
  [click]=$'\x82\xa0@'
  [button]='btnwait %0'
  [choice]='select "one",*one,"two",*two'
)
for wait in click button choice; do
  for music in none ogg wav; do
    game="$games/$wait-$music"
    mkdir -p "$game"
    cp "$games/x.ogg" "$games/x.wav" "$game/"
    {
      printf '*define\r\ngame\r\n*start\r\n'
      [ "$music" != none ] && printf 'bgm "x.%s"\r\n' "$music"
      printf '%s\r\n*one\r\n*two\r\nend\r\n' "${waits[$wait]}"
    } >"$game/0.txt"
  done
done

# The measuring side, run under Xvfb.
cat >"$games/measure.sh" <<'EOF_MEASURE'
engine="$1"; games="$2"; warmup="$3"; seconds="$4"
# Each thread's processor time in ns (from schedstat, finer than the 10 ms
# ticks of stat) and context switches ("tid ns all voluntary"); a thread that
# ends between two snapshots takes its last ones with it.
snapshot() {
  for task in /proc/"$1"/task/*; do
    awk -v t="${task##*/}" 'FNR == 1 && FILENAME ~ /schedstat$/ { ns = $1; next }
      /^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 }
      END { if (v != "") print t, ns + 0, v + n, v }' "$task/schedstat" "$task/status" 2>/dev/null
  done
}
# What the threads of the second snapshot added since the first: ns, both kinds of switch, voluntary ones.
added() {
  awk 'NR == FNR { c[$1] = $2; a[$1] = $3; v[$1] = $4; next }
    { ns += $2 - c[$1]; s += $3 - a[$1]; w += $4 - v[$1] } END { print ns + 0, s + 0, w + 0 }' "$1" "$2"
}
printf "%-8s %-6s %8s %10s %12s\n" wait music "cpu %" "wakes/s" "voluntary/s"
for wait in click button choice; do
  for music in none ogg wav; do
    "$engine" "$games/$wait-$music" &
    pid=$!
    sleep "$warmup"
    if ! kill -0 "$pid" 2>/dev/null; then echo "the engine ended before the measurement" >&2; exit 1; fi
    snapshot "$pid" >"$games/before"; start=$(date +%s.%N)
    sleep "$seconds"
    snapshot "$pid" >"$games/after"; end=$(date +%s.%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    read -r ns all voluntary < <(added "$games/before" "$games/after")
    awk -v w="$wait" -v m="$music" -v t="$ns" -v s="$all" -v v="$voluntary" -v a="$start" -v b="$end" \
      'BEGIN { printf "%-8s %-6s %8.2f %10.1f %12.1f\n", w, m, 100 * t / 1e9 / (b - a), s / (b - a), v / (b - a) }'
  done
done
EOF_MEASURE
xvfb-run -a -s "-screen 0 1024x768x24" bash "$games/measure.sh" "$engine" "$games" "$warmup" "$seconds"

# The floor with music: a process that does nothing but wake once a sound
# device period (1024 frames at 44100 Hz), measured the same way; on a
# shared virtual machine a wake-up alone can cost a tenth of a millisecond.
if command -v python3 >/dev/null; then
  python3 -c 'import time
while True: time.sleep(1024 / 44100)' &
  pid=$!
  sleep "$warmup"
  snap() { awk '{ print $1 }' "/proc/$pid/schedstat"; awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 } END { print v + n, v }' "/proc/$pid/status"; }
  read -r -d '' ns0 all0 voluntary0 < <(snap) || true; start=$(date +%s.%N)
  sleep "$seconds"
  read -r -d '' ns1 all1 voluntary1 < <(snap) || true; end=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v t="$((ns1 - ns0))" -v s="$((all1 - all0))" -v v="$((voluntary1 - voluntary0))" -v a="$start" -v b="$end" \
    'BEGIN { printf "%-15s %8.2f %10.1f %12.1f\n", "period-sleeper", 100 * t / 1e9 / (b - a), s / (b - a), v / (b - a) }'
fi
