#!/bin/bash
# Installs what is missing, builds the engine and plays the bundled demo game:
# in a window when a display exists; otherwise the headless engine plays it
# through with demo/play.events and writes screenshots to demo-screenshots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo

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
echo "No display: the headless engine plays the demo through; screenshots go to $shots"
# The opening scenes, a picture every second of virtual time until the first
# text page waits for a click that never comes.
{
  for ((t = 1000; t <= 40000; t += 1000)); do echo "$t shot $shots/scene-$(printf %05d "$t").bmp"; done
} > "$shots/scenes.txt"
build/release/ombrel-headless --game "$play" --events "$shots/scenes.txt" --max-ms 40000 || true
# Then the whole game played through, with a picture at each wait for the
# player (the "next shot" lines, written into the screenshot folder).
rm -rf "$play"
cp -r demo "$play"
sed "s|^next shot |next shot $shots/|" demo/play.events > "$shots/events.txt"
status=0
build/release/ombrel-headless --game "$play" --events "$shots/events.txt" --transcript "$shots/transcript.jsonl" \
  --screenshot "$shots/end.bmp" --max-ms 120000 || status=$?
rm "$shots/scenes.txt" "$shots/events.txt"
for bmp in "$shots"/*.bmp; do convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"; done
ls "$shots"
[ "$status" = 0 ] || echo "The demo's run ended with status $status (see $shots/transcript.jsonl)"
exit "$status"
