#!/usr/bin/env bash
# Builds the project and runs every benchmark program, one after the other.
# Arguments go to each program (insert_bench: [rows] [rounds] [--embedded]).
# The programs use the local Firebird server: scripts/firebird.sh starts it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TRELVIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
"$top/scripts/firebird.sh"
status=0
for program in "$build"/bench/*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done
exit "$status"
