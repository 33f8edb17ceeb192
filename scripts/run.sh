#!/usr/bin/env bash
# Sets the machine up, builds the program, prepares the local database server
# for the program's own user, gives a user without saved databases a passport
# database on the local server and starts the editor.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
build="${TRELVIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja >/dev/null
# The program and the resource folders it finds beside itself.
cmake --build "$build" -j "$(nproc)" --target trelvik trelvik-firstdb trelvik_resources
program="$build/bin/trelvik"
# The program's database user on the local server; a missing server is
# reported by the program itself (exit code 3).
status=0
"$program" install || status=$?
if [ "$status" != 0 ]; then
  echo "run: 'trelvik install' ended with code $status; starting the editor anyway" >&2
fi
# An empty database list gets a passport database in the server's data
# folder as its current entry; an existing database or entry is never
# replaced.
status=0
"$build/bin/trelvik-firstdb" "${TRELVIK_DATA_FOLDER:-/var/lib/firebird/3.0/data}" || status=$?
if [ "$status" != 0 ]; then
  echo "run: no first database (code $status); starting the editor anyway" >&2
fi
# glibc's allocator asks for transparent huge pages for the memory it takes
# from the system (glibc 2.35 and later): the arrays of a long ride then fault
# in 2 MiB at a time, not 4 KiB, where the system hands out huge pages only
# on request.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
exec "$program" "$@"
