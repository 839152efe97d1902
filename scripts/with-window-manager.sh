#!/bin/bash
# Runs a command on the current X display under a window manager (openbox),
# as a player's desktop has one: frames, captions, stacking and focus. The
# manager is started for the command and ended after it.
set -uo pipefail
if ! command -v openbox >/dev/null || [ -z "${DISPLAY:-}" ]; then
  # Without a manager the command still runs; its tests say what they skip.
  exec "$@"
fi
# A settings file of its own: the desktop's defaults, never the user's.
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
manager=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit "$status"
