#!/usr/bin/env bash
# What a test run did, from its CTest log (ctest.log) and the results its
# entries wrote (test-results/*.xml) in the build folder: the ten slowest
# entries, the tests of a failed entry that started and never ended (a crash
# or a hang), and how many tests ran.
#   scripts/test-report.sh [build folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${TRELVIK_BUILD_DIR:-$top/build}}"
log="$build/ctest.log"
results="$build/test-results"
[ -f "$log" ] || { echo "test-report: no $log" >&2; exit 1; }

# "  12/456 Test  #34: calclib/Anp.* ......   Passed    1.23 sec"
entries="$(sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) \.+ *.*[^0-9.]([0-9]+\.[0-9]+) sec$/\2 \1/p' "$log")"
if [ -n "$entries" ]; then
  echo "test: the ten slowest entries (seconds):"
  sort -rn <<<"$entries" | head -n 10 | awk '{ printf "  %8.2f  %s\n", $1, $2 }'
fi

# A failed entry's output follows its line; a test that started there and
# has no result line died with its process or was stopped by the timeout.
awk '
  function report() {
    for (name in open) print "test: " entry " stopped inside " name " (a crash or a hang)"
    delete open
  }
  / Test +#[0-9]+: / { report(); entry = $0; sub(/^.*Test +#[0-9]+: /, "", entry); sub(/ .*/, "", entry); next }
  /^\[ RUN      \] / { open[$4] = 1; next }
  /^\[       OK \] |^\[  FAILED  \] |^\[  SKIPPED \] / { delete open[$4]; next }
  END { report() }
' "$log"

# Every testcase element is a test the run ran (the locale runs of the grid
# tests count again); a skipped one says result="skipped".
shopt -s nullglob
files=("$results"/*.xml)
if [ ${#files[@]} -gt 0 ]; then
  ran="$(cat "${files[@]}" | grep -c '<testcase ' || true)"
  skipped="$(cat "${files[@]}" | grep -c '<testcase .*result="skipped"' || true)"
  failed="$(cat "${files[@]}" | grep -h '<testsuites ' | sed -nE 's/.* failures="([0-9]+)".*/\1/p' |
    awk '{ n += $1 } END { print n + 0 }')"
  echo "test: $ran tests ran in ${#files[@]} entries that wrote results: $failed failed, $skipped skipped"
  if [ "$skipped" != 0 ]; then
    cat "${files[@]}" | grep '<testcase .*result="skipped"' |
      sed -nE 's/.*name="([^"]*)".*classname="([^"]*)".*/test: skipped \2.\1/p'
  fi
else
  echo "test: no entry wrote results"
fi
