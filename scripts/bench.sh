#!/usr/bin/env bash
# Builds the project and runs every benchmark program (build/bin/bench_*),
# one after the other; arguments go to each program. The programs use the
# local Firebird server too: scripts/firebird.sh starts it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TRELVIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
"$top/scripts/firebird.sh"
status=0
for program in "$build"/bin/bench_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done
exit "$status"
