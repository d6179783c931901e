#!/usr/bin/env bash
# The soak race: the autopilot drives RACES races of 5 laps (default 40: 200 laps) on the
# shipped circuit with -nosync and the null display and audio, in the sanitized build with
# leak checking on for the program's own allocations (only the named system libraries of
# tests/lsan.supp are suppressed). Passes when nothing is reported and resident memory after
# lap 10 and after the last lap differ by less than 1 MB. The address sanitizer's quarantine
# of freed blocks is off: it would grow the resident memory by itself. Not part of the test
# suite: it runs for many minutes.
#   tests/soak.sh [RACES]
# SOAK_BUILD names another sanitized build folder to use (the fuzz build, build-fuzz, is
# optimised and races several times faster than the debug build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
races=${1:-40}
top=$(pwd)
build=${SOAK_BUILD:-build-asan}
if [ "$build" = build-asan ]; then
  cmake -B build-asan -S . -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target soakrace mkassets >/dev/null
"$build"/mkassets "$build"/game >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/soak.XXXXXX")
cp -r "$build"/game/. "$work/"
log=$top/$build/soak.log
start=$(date +%s)
set +e
( cd "$work" && ZORVEX_VIDEO=null ZORVEX_AUDIO=null \
    ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0 LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    "$top/$build/soakrace" circuit.asc "$races" -nosync ) >"$log" 2>&1
rc=$?
set -e
rm -rf "$work"
grep '^soak:' "$log" | tail -3
echo "exit code $rc after $(( $(date +%s) - start )) s; log $log"
if grep -qE 'Sanitizer|runtime error:' "$log"; then
  grep -E 'Sanitizer|runtime error:|^    #[0-9]' "$log" | head -40
  echo "soak: FAILED: sanitizer report"
  exit 1
fi
exit $rc
