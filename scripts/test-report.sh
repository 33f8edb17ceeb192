#!/usr/bin/env bash
# What a test run did, from its CTest log (ctest.log) and the results its
# entries wrote (test-results/*.xml) in the build folder: the ten slowest
# entries, the tests of a failed entry that started and never ended (a crash
# or a hang), and how many tests ran.
#   scripts/test-report.sh [build folder]
# With --result it prints CTest's summary line of the log instead and ends
# with the run's result: 0 when every entry passed, 1 otherwise.
#   scripts/test-report.sh --result [build folder]
# No pipeline here may have a reader that stops before its writer is done:
# under pipefail the writer's SIGPIPE would end the script with 141.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
result=0
if [ "${1:-}" = "--result" ]; then
  result=1
  shift
fi
build="${1:-${TRELVIK_BUILD_DIR:-$top/build}}"
log="$build/ctest.log"
results="$build/test-results"
[ -f "$log" ] || { echo "test-report: no $log" >&2; exit 1; }

if [ "$result" = 1 ]; then
  # CTest's own summary is its log's last such line.
  summary="$(awk '/tests passed|tests failed/ { line = $0 } END { print line }' "$log")"
  if [ -z "$summary" ]; then
    echo "test: $log has no summary line of CTest; the run did not end"
    exit 1
  fi
  echo "$summary"
  case "$summary" in
    "100% tests passed"*) exit 0 ;;
    *) exit 1 ;;
  esac
fi

# "  12/456 Test  #34: calclib/Anp.* ......   Passed    1.23 sec"
entries="$(sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) \.+ *.*[^0-9.]([0-9]+\.[0-9]+) sec$/\2 \1/p' "$log")"
if [ -n "$entries" ]; then
  echo "test: the ten slowest entries (seconds):"
  sort -rn <<<"$entries" | awk 'NR <= 10 { printf "  %8.2f  %s\n", $1, $2 }'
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
  failed="$(cat "${files[@]}" | sed -nE '/<testsuites /s/.* failures="([0-9]+)".*/\1/p' |
    awk '{ n += $1 } END { print n + 0 }')"
  echo "test: $ran tests ran in ${#files[@]} entries that wrote results: $failed failed, $skipped skipped"
  if [ "$skipped" != 0 ]; then
    cat "${files[@]}" |
      sed -nE '/<testcase .*result="skipped"/s/.*name="([^"]*)".*classname="([^"]*)".*/test: skipped \2.\1/p'
  fi
else
  echo "test: no entry wrote results"
fi
