#!/usr/bin/env bash
# Runs tests of a built tree as on a slow server and a busy machine: the
# service manager answers late (slowservice.cpp preloaded into every test
# program), twice as many busy loops as cores run beside, and CTest runs four
# entries at once. The arguments go to CTest, for example
#   tests/slow/run-slow.sh                                  every entry
#   tests/slow/run-slow.sh -R 'dblib/' --repeat until-fail:12
# The tree is the one scripts/test.sh built (TRELVIK_BUILD_DIR, else build);
# TRELVIK_SLOW_START_MS and TRELVIK_SLOW_QUERY_MS set the delays,
# TRELVIK_SLOW_CORES keeps the loops and the tests on those cores (a list as
# taskset takes it, "0-1" for a two-core machine), and TRELVIK_SLOW_BUSY sets
# the number of busy loops.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TRELVIK_BUILD_DIR:-$top/build}"
shim="$build/bin/libtrelvik_slowservice.so"
[ -f "$shim" ] || { echo "run-slow: $shim is not built; run scripts/test.sh first" >&2; exit 2; }
# A copy every user may read: tests run programs as a clerk of the machine,
# who may not enter the build folder.
place="$(mktemp -d)"
chmod 755 "$place"
install -m 644 "$shim" "$place/"
shim="$place/$(basename "$shim")"
pinned=()
[ -z "${TRELVIK_SLOW_CORES:-}" ] || pinned=(taskset -c "$TRELVIK_SLOW_CORES")
busy="${TRELVIK_SLOW_BUSY:-$((2 * $("${pinned[@]}" nproc)))}"
loops=()
stop_loops() {
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
  rm -rf "$place"
}
trap stop_loops EXIT
for _ in $(seq "$busy"); do
  "${pinned[@]}" bash -c 'while :; do :; done' &
  loops+=($!)
done
echo "run-slow: $busy busy loops; service starts wait ${TRELVIK_SLOW_START_MS:-1000-3000} ms, queries ${TRELVIK_SLOW_QUERY_MS:-50} ms"
cd "$build"
"${pinned[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  env LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}" TRELVIK_SLOW_START_MS="${TRELVIK_SLOW_START_MS:-1000-3000}" \
  TRELVIK_SLOW_QUERY_MS="${TRELVIK_SLOW_QUERY_MS:-50}" \
  ctest --output-on-failure -j 4 "$@"
