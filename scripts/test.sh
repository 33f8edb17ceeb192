#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
build="${TRELVIK_BUILD_DIR:-$top/build}"
jobs="$(nproc)"
# --sanitize: the same run, built with the sanitizers in a folder of its own.
configure=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$build-sanitize"
  configure=(-DTRELVIK_SANITIZE=ON)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
fi
cmake -S "$top" -B "$build" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# The machine as the program's installer leaves it, before any test runs: the
# program's own database user on the local server. Without a display its
# messages go to standard error.
install_status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$build/bin/trelvik" install || install_status=$?
if [ "$install_status" != 0 ]; then
  echo "test: 'trelvik install' ended with code $install_status; the local server is not prepared for the program's user, no test was run" >&2
  exit 1
fi
cd "$build"
# Windows need a display: the whole run goes under one virtual X server. It
# must not reset when its last client leaves: a test starting its toolkit at
# that moment would find no display.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  ctest --output-on-failure -j "$jobs" --timeout 600 >ctest.log 2>&1 || true
grep -vE "tests passed|tests failed" ctest.log || true
# CTest's own summary is the last line; its exit code is the result.
tail_line="$(grep -E 'tests passed|tests failed' ctest.log | tail -n 1)"
echo "$tail_line"
grep -qE '^100% tests passed' <<<"$tail_line"
