#!/bin/bash
# Builds one object of each library alone in an empty build tree: an object
# must not rely on another target having written a header it includes (the
# generated <folder>/texts.h tables). For each library the object taken is
# one whose source or header includes the table of a folder outside the
# library, else one that includes its own, else its first.
# check-fresh-build.sh [DIR] (default build/fresh, emptied first)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/fresh}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
rm -rf "$dir"
cmake -S "$root" -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# For each library (not the tests, plugins, benchmarks or tools), the object
# to build: a line "library object".
picks="$(python3 - "$root" "$dir/compile_commands.json" <<'PICK'
import json, os, re, sys
root, commands = sys.argv[1], json.load(open(sys.argv[2]))
objects = {}
for c in commands:
    c["output"] = re.search(r" -o (\S+)", c["command"]).group(1)
    m = re.search(r"CMakeFiles/(ombrel_[a-z_]+)\.dir/", c["output"])
    if not m or re.search(r"_tests$|_plugin$|^ombrel_bench$|^ombrel_text_table$", m.group(1)):
        continue
    objects.setdefault(m.group(1), []).append((c["output"], os.path.relpath(c["file"], root)))
def tables(source):
    found = set()
    for path in (source, source[:-4] + ".h"):
        if os.path.exists(os.path.join(root, path)):
            found |= set(re.findall(r'#include "([a-z]+)/texts\.h"', open(os.path.join(root, path), errors="replace").read()))
    return found
for library, entries in sorted(objects.items()):
    folders = {source.split("/")[0] for _, source in entries}
    used = [(output, tables(source)) for output, source in entries]
    other = [output for output, t in used if t - folders]
    own = [output for output, t in used if t]
    print(library, (other or own or [entries[0][0]])[0])
PICK
)"
[ -n "$picks" ] || { echo "check-fresh-build: no library objects found in $dir"; exit 1; }

status=0
while read -r library chosen; do
  ninja -C "$dir" -t clean >/dev/null
  if ninja -C "$dir" "$chosen" > "$dir/fresh-$library.log" 2>&1; then
    echo "-- $library: $chosen builds alone"
  else
    echo "-- $library: $chosen FAILED alone:"
    grep -m 5 -e 'error' "$dir/fresh-$library.log" || tail -n 5 "$dir/fresh-$library.log"
    status=1
  fi
done <<< "$picks"
exit "$status"
