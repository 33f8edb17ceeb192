#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
#   --sanitize  the same run, built with the sanitizers in a folder of its own
#   --quick     only the tests that need neither Firebird nor a display
#               (CTest label "quick"), run without a display
# TRELVIK_WERROR=ON in the environment builds with warnings as errors (CI);
# TRELVIK_DEBUG_INFO=lines keeps only the line tables of debugging information.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-}"
case "$mode" in
  "" | --sanitize | --quick) ;;
  *) echo "usage: scripts/test.sh [--sanitize | --quick]" >&2; exit 2 ;;
esac
started=$SECONDS
"$top/scripts/setup.sh"
build="${TRELVIK_BUILD_DIR:-$top/build}"
jobs="$(nproc)"
configure=(-DTRELVIK_WERROR="${TRELVIK_WERROR:-OFF}" -DTRELVIK_DEBUG_INFO="${TRELVIK_DEBUG_INFO:-full}")
if [ "$mode" = "--sanitize" ]; then
  build="$build-sanitize"
  configure+=(-DTRELVIK_SANITIZE=ON)
  # intercept_tls_get_addr=0: the leak check of this compiler's runtime
  # (GCC 12) takes a thread-local block of a library that begins 16 bytes
  # into a page for one of glibc 2.19, and reads its bounds from the 16 bytes
  # before it. Glibc takes such blocks with malloc, so those bytes are the
  # sanitizer's own chunk header: the check then scans an unmapped range and
  # ends with "Tracer caught signal 11". Where a block lands depends on what
  # the process allocated before, so any entry may meet it. Untracked, the
  # blocks are only not scanned as roots: no leak is hidden by it.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0" UBSAN_OPTIONS="print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
fi
built_from=$SECONDS
cmake -S "$top" -B "$build" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
tested_from=$SECONDS
selection=()
if [ "$mode" = "--quick" ]; then
  selection=(-L quick)
else
  # The machine as the program's installer leaves it, before any test runs:
  # the program's own database user on the local server. Without a display
  # its messages go to standard error.
  install_status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$build/bin/trelvik" install || install_status=$?
  if [ "$install_status" != 0 ]; then
    echo "test: 'trelvik install' ended with code $install_status; the local server is not prepared for the program's user, no test was run" >&2
    exit 1
  fi
fi
cd "$build"
# Each entry writes the results of its tests here; nothing of an earlier run
# may count.
rm -rf test-results
mkdir -p test-results
run_ctest=(ctest --output-on-failure --test-output-size-failed 16000000 -j "$jobs" "${selection[@]}")
if [ "$mode" = "--quick" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY "${run_ctest[@]}" >ctest.log 2>&1 || true
else
  # Windows need a display: the whole run goes under one virtual X server. It
  # must not reset when its last client leaves: a test starting its toolkit at
  # that moment would find no display.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "${run_ctest[@]}" >ctest.log 2>&1 || true
fi
grep -vE "tests passed|tests failed" ctest.log || true
finished=$SECONDS
"$top/scripts/test-report.sh" "$build"
echo "test: set-up $((built_from - started)) s, build $((tested_from - built_from)) s, tests $((finished - tested_from)) s"
# CTest's own summary is the last line; its exit code is the result.
exec "$top/scripts/test-report.sh" --result "$build"
