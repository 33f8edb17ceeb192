#!/usr/bin/env bash
# Builds the fuzz targets of the ride input readers (fuzz/) with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into their own
# build folder, and runs each for a number of seconds. Run by hand, never in
# CI. Needs clang and its runtime libraries, which the project's packages do
# not install: on Debian 12, apt-get install clang libclang-rt-14-dev.
#
#   scripts/fuzz.sh [seconds per target] [per-input seconds] [target ...]
#
# Defaults: 300 s a target, 2 s an input; every target. An input slower than
# the per-input limit is a finding like a crash. The corpus grows in
# build-fuzz/corpus/<target> (seeded by fuzz_seeds); findings are kept in
# build-fuzz/findings/<target>; each run's log is build-fuzz/logs/<target>.log.
# TRELVIK_FUZZ_BUILD_DIR and TRELVIK_JOBS change the folder and the build's jobs.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
per_input="${2:-2}"
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_ridefile fuzz_aprinfoblock fuzz_keyedstores)
build="${TRELVIK_FUZZ_BUILD_DIR:-$top/build-fuzz}"

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: apt-get install clang libclang-rt-14-dev" >&2
  exit 2
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DTRELVIK_FUZZ=ON >/dev/null
cmake --build "$build" -j "${TRELVIK_JOBS:-3}" --target fuzz_seeds "${targets[@]}"

"$build/bin/fuzz_seeds" "$build/corpus"
mkdir -p "$build/logs"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: ${seconds} s, ${per_input} s an input"
  # libFuzzer ends at its first finding; the log names the input kept.
  if ! "$build/bin/$target" "$corpus" -max_total_time="$seconds" -timeout="$per_input" \
      -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 \
      >"$build/logs/$target.log" 2>&1; then
    status=1
    echo "   finding: $(ls -t "$findings" | awk 'NR == 1')"
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "$build/logs/$target.log" || true
done
exit "$status"
