#!/bin/bash
# Fails when an engine file includes a header of a folder above its own.
# The layer order, bottom to top, is written here once; a folder may include
# itself and any folder below it. With --matrix, prints the include lines
# between every pair of folders instead (rows include columns).
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform core archive interpreter graphics media persist textwindow app)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# "file folder included-folder" for every quoted include of an engine folder.
include_lines() {
  grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"[a-z_]+/' "${layers[@]}" 2>/dev/null |
    sed -E 's|^([a-z_]+)/([^:]*):([0-9]+):\s*#\s*include\s+"([a-z_]+)/.*|\1/\2:\3 \1 \4|'
}

if [ "${1:-}" = "--matrix" ]; then
  include_lines | awk -v order="${layers[*]}" '
    { count[$2 " " $3]++ }
    END {
      n = split(order, names, " ")
      printf "%-12s", "from\\to"
      for (j = 1; j <= n; j++) printf " %6.6s", names[j]
      printf "\n"
      for (i = 1; i <= n; i++) {
        printf "%-12s", names[i]
        for (j = 1; j <= n; j++) printf " %6s", ((names[i] " " names[j]) in count) ? count[names[i] " " names[j]] : "."
        printf "\n"
      }
    }'
  exit 0
fi

status=0
while read -r where from to; do
  [ -n "${rank[$to]+x}" ] || continue
  if (( rank[$to] > rank[$from] )); then
    echo "upward include: $where ($from includes $to)"
    status=1
  fi
done < <(include_lines)

# The pixel kernels (graphics/kernels) are a folder of the graphics layer below
# the rest of it: they include of graphics/ only the surfaces, tables and
# blitters they work on, and the rest of the engine includes of them only their
# entry headers, never the forms' own headers or sources.
kernel_inputs='dib.h|sprite.h|multiply_table.h|bit_blt.h|row_bands.h'
kernel_own='blend_row_forms.h|inverse_mapped_internal.h|inverse_mapped_avx512.h|[a-z0-9_]+\.cpp'
while IFS=: read -r file line text; do
  echo "kernels include graphics code: $file:$line ($text)"
  status=1
done < <(grep -rn -E '^\s*#\s*include\s+"graphics/[a-z0-9_]+\.(h|cpp)"' graphics/kernels | grep -v -E "\"graphics/($kernel_inputs)\"")
while IFS=: read -r file line text; do
  echo "a kernel form's own file included outside the kernels: $file:$line ($text)"
  status=1
done < <(grep -rn --include='*.h' --include='*.cpp' -E "^\s*#\s*include\s+\"graphics/kernels/($kernel_own)\"" "${layers[@]}" | grep -v '^graphics/kernels/')
if (( status == 0 )); then echo "layers: every include points down (${layers[*]}; graphics/kernels below graphics)"; fi
exit $status
