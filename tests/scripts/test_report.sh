#!/usr/bin/env bash
# The report of a test run and its result, from synthetic build folders: a
# log far longer than any pipe holds must not end the report early, and the
# result is CTest's summary, whatever the report printed.
#   test_report.sh <scripts/test-report.sh>
set -uo pipefail
report="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/trelvik-report-XXXXXX")"
trap 'rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }
# The report's output and exit status for the arguments.
run() {
  out="$(bash "$report" "$@" 2>&1)"
  status=$?
}

# A build folder whose ctest.log holds <count> passing entries, entry i taking
# i/100 s, and the summary line given; one results file of three tests.
passing_build() {
  local dir="$1" count="$2" summary="$3"
  mkdir -p "$dir/test-results"
  awk -v n="$count" 'BEGIN {
    for (i = 1; i <= n; i++)
      printf "%6d/%d Test #%d: layer/Suite%d.* ......   Passed   %d.%02d sec\n", i, n, i, i, i / 100, i % 100
  }' >"$dir/ctest.log"
  printf '\n%s\n\nTotal Test time (real) = 1.00 sec\n' "$summary" >>"$dir/ctest.log"
  cat >"$dir/test-results/layer_Suite.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="3" failures="0" disabled="0" errors="0" name="AllTests">
  <testsuite name="Suite" tests="3" failures="0">
    <testcase name="One" status="run" result="completed" classname="Suite" />
    <testcase name="Two" status="run" result="completed" classname="Suite" />
    <testcase name="Three" status="run" result="skipped" classname="Suite" />
  </testsuite>
</testsuites>
XML
}

# Tens of thousands of passing entries: the report ends 0 with the ten
# slowest, slowest first, and the result is a pass.
big="$work/big"
passing_build "$big" 40000 "100% tests passed, 0 tests failed out of 40000"
run "$big"
[ "$status" = 0 ] || fail "report of 40000 passing entries ended $status"
expected="test: the ten slowest entries (seconds):"
for i in $(seq 40000 -1 39991); do
  expected+=$'\n'"$(printf '  %8.2f  %s' "$((i / 100)).$(printf '%02d' $((i % 100)))" "layer/Suite$i.*")"
done
slowest="$(grep -A 10 -F 'test: the ten slowest entries' <<<"$out")"
[ "$slowest" = "$expected" ] || fail "the ten slowest entries:"$'\n'"$slowest"$'\n'"expected:"$'\n'"$expected"
grep -qxF "test: 3 tests ran in 1 entries that wrote results: 0 failed, 1 skipped" <<<"$out" ||
  fail "no count of the tests in: $out"
grep -qxF "test: skipped Suite.Three" <<<"$out" || fail "the skipped test is not named in: $out"
run --result "$big"
[ "$status" = 0 ] || fail "the result of 40000 passing entries is $status"
[ "$out" = "100% tests passed, 0 tests failed out of 40000" ] || fail "result printed: $out"

# One entry failed, inside a test that never ended: the report names it and
# still ends 0; the result is a failure.
failed="$work/failed"
passing_build "$failed" 39 "97% tests passed, 1 tests failed out of 40"
cat >>"$failed/ctest.log" <<'LOG'
40/40 Test #40: layer/Broken.* ......***Exception: SegFault  0.05 sec
[==========] Running 2 tests from 1 test suite.
[ RUN      ] Broken.Ends
[       OK ] Broken.Ends (0 ms)
[ RUN      ] Broken.Crashes

The following tests FAILED:
	 40 - layer/Broken.* (SEGFAULT)
LOG
run "$failed"
[ "$status" = 0 ] || fail "report of a failed run ended $status"
grep -qxF "test: layer/Broken.* stopped inside Broken.Crashes (a crash or a hang)" <<<"$out" ||
  fail "the test that never ended is not named in: $out"
grep -qF "Broken.Ends stopped" <<<"$out" && fail "a test that ended is named as stopped: $out"
run --result "$failed"
[ "$status" = 1 ] || fail "the result of a failed run is $status"
[ "$out" = "97% tests passed, 1 tests failed out of 40" ] || fail "result printed: $out"

# A log that CTest never finished has no result to pass with.
cut="$work/cut"
passing_build "$cut" 5 ""
run --result "$cut"
[ "$status" = 1 ] || fail "the result of a log without a summary is $status"
grep -qF "no summary line" <<<"$out" || fail "no word of the missing summary in: $out"

[ "$faults" = 0 ] && echo "test-report: all cases hold"
exit $((faults > 0))
