#!/usr/bin/env bash
# Builds the project and runs every benchmark program (build/bin/bench_*), one
# after the other, under a virtual X server when there is no display. Each
# measures its baseline in the same run and prints one
# "ratio NAME VALUE goal OP BOUND" line per goal. Arguments go to each program
# (bench_insert: [rows] [rounds] [--embedded]). The programs that use the local
# Firebird server find it started by scripts/firebird.sh.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi
build="${TRELVIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${TRELVIK_JOBS:-4}"
"$top/scripts/firebird.sh"
# glibc's allocator asks for transparent huge pages for the memory it takes
# from the system (glibc 2.35 and later): the arrays of a long ride then fault
# in 2 MiB at a time, not 4 KiB, where the system hands out huge pages only
# on request.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
status=0
for program in "$build"/bin/bench_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done
exit "$status"
