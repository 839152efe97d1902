# Sourced by the measure-*.sh scripts: timing whole commands.

# Seconds of one run of a command, as printed by the shell's time keyword.
seconds_of() {
  local TIMEFORMAT=%R
  { time "$@" >/dev/null 2>&1; } 2>&1
}

# Best and median of a list of seconds.
best_median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'
}

# Sets `engine` to the headless engine of a build folder, or stops the script.
require_headless() {
  engine="$1/ombrel-headless"
  [ -x "$engine" ] || { echo "no $engine: build the release tree first" >&2; exit 2; }
}
