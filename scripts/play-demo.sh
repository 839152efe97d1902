#!/bin/bash
# Installs what is missing, builds the engine and plays the bundled demo game:
# in a window when a display exists; otherwise the real window plays its
# opening under Xvfb, then the headless engine plays it through with
# demo/play.events, both writing screenshots to demo-screenshots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The compiler cache keys on paths relative to the checkout, so a fresh clone
# elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

"$root/scripts/install-deps.sh"
# Only the two programs the demo runs; scripts/test.sh builds the rest.
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -- ombrel ombrel-headless

# The game writes its saves and settings into its own folder: play a copy.
play="build/demo-game"
rm -rf "$play"
cp -r demo "$play"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/ombrel "$play"
fi

shots="$root/demo-screenshots"
rm -rf "$shots"
mkdir -p "$shots"
echo "No display: playing the demo's opening under Xvfb, then the whole demo headless; screenshots go to $shots"
# The opening scenes in the real window, a picture a second, until the first
# text page waits for a click that never comes.
seconds="${OMBREL_DEMO_SECONDS:-26}"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  build/release/ombrel "$1" &
  engine=$!
  for i in $(seq 1 "$2"); do
    sleep 1
    import -window root "$3/window-$(printf %02d "$i").png" 2>/dev/null || true
  done
  kill "$engine" 2>/dev/null || true
  wait "$engine" 2>/dev/null || true
' _ "$play" "$seconds" "$shots"
# Then the whole game played through, with a picture at each wait for the
# player (the "next shot" lines, written into the screenshot folder).
rm -rf "$play"
cp -r demo "$play"
sed -E "s#^(next( \+[0-9]+)?|[0-9]+) shot #\1 shot $shots/#" demo/play.events > "$shots/events.txt"
status=0
build/release/ombrel-headless --game "$play" --events "$shots/events.txt" --transcript "$shots/transcript.jsonl" \
  --screenshot "$shots/end.bmp" --max-ms 120000 || status=$?
rm "$shots/events.txt"
for bmp in "$shots"/*.bmp; do convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"; done
ls "$shots"
[ "$status" = 0 ] || echo "The demo's run ended with status $status (see $shots/transcript.jsonl)"
exit "$status"
