#!/usr/bin/env bash
# Runs tests of a built tree as on a slow server and a busy machine: the
# service manager answers late (slowservice.cpp preloaded into every test
# program), twice as many busy loops as cores run beside, and four test
# processes run at once. The arguments go to CTest, for example
#   tests/slow/run-slow.sh                                  every entry
#   tests/slow/run-slow.sh -R 'dblib/' --repeat until-fail:12
# or, with --four, name a test program of the tree and a test filter: four
# processes of it run at once, each with a HOME and TMPDIR of its own, each
# the number of rounds given (3 unless given), and the passes are counted:
#   tests/slow/run-slow.sh --four dblib_tests 'LocalMaintenance.*' 3
# Each of the four takes a shared turn on the local server, as CTest's entries
# do; tests that must have the server alone take TRELVIK_LOCAL_SERVER=alone.
# The log of each failed process is kept as build/run-slow-laneN-R.log (those
# of an earlier run are removed first).
# The tree is the one scripts/test.sh built (TRELVIK_BUILD_DIR, else build);
# TRELVIK_SLOW_START_MS and TRELVIK_SLOW_QUERY_MS set the delays,
# TRELVIK_SLOW_CORES keeps the loops and the tests on those cores (a list as
# taskset takes it, "0-1" for a two-core machine), and TRELVIK_SLOW_BUSY sets
# the number of busy loops.
# TERM or INT stops the whole run in either mode: CTest or the four processes
# with the programs they started, their displays and the busy loops; the
# temporary folder (the shim's copy, the displays' authority files, the four's
# homes) goes with them. Test programs take TERM through the client library's
# handler, which shuts their attachments down, and end a few seconds later.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TRELVIK_BUILD_DIR:-$top/build}"
shim="$build/bin/libtrelvik_slowservice.so"
[ -f "$shim" ] || { echo "run-slow: $shim is not built; run scripts/test.sh first" >&2; exit 2; }
# A copy every user may read: tests run programs as a clerk of the machine,
# who may not enter the build folder. The displays keep their authority files
# here too (xvfb-run -f), so that a stopped run leaves no folder of theirs.
place="$(mktemp -d)"
chmod 755 "$place"
install -m 644 "$shim" "$place/"
shim="$place/$(basename "$shim")"
pinned=()
[ -z "${TRELVIK_SLOW_CORES:-}" ] || pinned=(taskset -c "$TRELVIK_SLOW_CORES")
busy="${TRELVIK_SLOW_BUSY:-$((2 * $("${pinned[@]}" nproc)))}"
loops=()
lanes=()
# A process and every process it started. Each is held (SIGSTOP) before its
# children are looked for, so that none starts another meanwhile (CTest its
# next entry, a lane its next round), and is ended after them.
stop_tree() {
  local child
  kill -STOP "$1" 2>/dev/null || true
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
  kill -CONT "$1" 2>/dev/null || true
}
# Runs the command as a lane and waits for it: in the background, since bash
# takes a signal's trap only once the command in the foreground has ended.
as_lane() {
  local status=0
  ("$@") &
  lanes+=($!)
  wait "$!" || status=$?
  lanes=()
  return "$status"
}
# The lanes (with their tests and displays) first, then the loops, then the
# folder they used.
stop_all() {
  local pid
  for pid in ${lanes[@]+"${lanes[@]}"}; do stop_tree "$pid"; done
  [ ${#lanes[@]} -eq 0 ] || wait "${lanes[@]}" 2>/dev/null || true
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
  rm -rf "$place"
}
trap stop_all EXIT
trap 'exit 143' TERM INT
for _ in $(seq "$busy"); do
  "${pinned[@]}" bash -c 'while :; do :; done' &
  loops+=($!)
done
echo "run-slow: $busy busy loops; service starts wait ${TRELVIK_SLOW_START_MS:-1000-3000} ms, queries ${TRELVIK_SLOW_QUERY_MS:-50} ms"
cd "$build"
slow=(env LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}" TRELVIK_SLOW_START_MS="${TRELVIK_SLOW_START_MS:-1000-3000}"
  TRELVIK_SLOW_QUERY_MS="${TRELVIK_SLOW_QUERY_MS:-50}")
display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
if [ "${1:-}" != "--four" ]; then
  status=0
  as_lane "${pinned[@]}" "${display[@]}" -f "$place/Xauthority" "${slow[@]}" ctest --output-on-failure -j 4 "$@" ||
    status=$?
  exit "$status"
fi
program="$build/bin/${2:?a test program of the tree}"
filter="${3:?a test filter}"
rounds="${4:-3}"
# The passport database the database tests copy, as CTest's first entry makes it.
template="$build/test-run/four/passport.fdb"
mkdir -p "$(dirname "$template")"
as_lane "$build/bin/passport_template" "$template" >/dev/null
results="$place/results"
mkdir -p "$results"
rm -f "$build"/run-slow-lane*.log
for lane in 1 2 3 4; do
  (
    for round in $(seq "$rounds"); do
      home="$place/lane$lane-$round"
      mkdir -p "$home/tmp"
      if HOME="$home" USERPROFILE="$home" TMPDIR="$home/tmp" TRELVIK_PASSPORT_TEMPLATE="$template" \
        TRELVIK_LOCAL_SERVER="${TRELVIK_LOCAL_SERVER:-shared}" \
        "${pinned[@]}" "${display[@]}" -f "$place/lane$lane-$round.Xauthority" "${slow[@]}" "$program" --gtest_filter="$filter" \
        >"$results/lane$lane-$round.log" 2>&1; then
        echo passed >"$results/lane$lane-$round.end"
      else
        echo failed >"$results/lane$lane-$round.end"
        cp "$results/lane$lane-$round.log" "$build/run-slow-lane$lane-$round.log"
      fi
    done
  ) &
  lanes+=($!)
done
wait "${lanes[@]}"
lanes=()
passed=$(cat "$results"/*.end | grep -c passed || true)
total=$((4 * rounds))
echo "run-slow: $filter passed $passed of $total"
[ "$passed" = "$total" ]
