#!/usr/bin/env bash
# Times what CI does: a fresh clone of this checkout's last commit, built and
# tested by `bash .ci/run` with an empty compiler cache, and prints the whole
# time, the set-up, build and test times, the ten slowest test entries and how
# many tests ran. Limit it to two cores as CI may be:
#   taskset -c 0,1 scripts/ci-time.sh
# The clone and its cache go in a temporary folder, removed at the end unless
# --keep is given. Uncommitted changes are not part of the clone.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
keep=0
case "${1:-}" in
  "") ;;
  --keep) keep=1 ;;
  *) echo "usage: scripts/ci-time.sh [--keep]" >&2; exit 2 ;;
esac
work="$(mktemp -d "${TMPDIR:-/tmp}/trelvik-ci-XXXXXX")"
if [ "$keep" = 0 ]; then
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-hardlinks "$top" "$work/clone"
mkdir -p "$work/ccache"
echo "ci-time: $(git -C "$work/clone" log -1 --format='%h %s') on $(nproc) cores, in $work"
started=$SECONDS
status=0
(cd "$work/clone" && CCACHE_DIR="$work/ccache" TRELVIK_BUILD_DIR= bash .ci/run) >"$work/run.log" 2>&1 || status=$?
elapsed=$((SECONDS - started))
# The report lines of the test run and the ten slowest entries under them.
grep -E '^test: |^  +[0-9]+\.[0-9]+  |tests passed|tests failed' "$work/run.log" || true
echo "ci-time: .ci/run took $((elapsed / 60)) min $((elapsed % 60)) s and ended with code $status"
if [ "$status" != 0 ]; then
  echo "ci-time: the last lines of its output:"
  tail -n 40 "$work/run.log"
fi
exit "$status"
