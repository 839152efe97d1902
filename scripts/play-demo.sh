#!/bin/bash
# Installs what is missing, builds the engine and plays the bundled demo game:
# in a window when a display exists, otherwise under Xvfb, writing
# screenshots to demo-screenshots/.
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
mkdir -p "$shots"
echo "No display: playing the demo under Xvfb; screenshots go to $shots"
seconds="${OMBREL_DEMO_SECONDS:-26}"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  build/release/ombrel "$1" &
  engine=$!
  for i in $(seq 1 "$2"); do
    sleep 1
    import -window root "$3/demo-$(printf %02d "$i").png" 2>/dev/null || true
  done
  kill "$engine" 2>/dev/null || true
  wait "$engine" 2>/dev/null || true
' _ "$play" "$seconds" "$shots"
ls "$shots"
