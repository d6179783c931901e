#!/usr/bin/env bash
# The long monkey run: random keys, clicks and close requests for the game, the editor and
# the game with the autopilot driving (so that races finish and reach the highscore prompt;
# give that face longer runs, RUN_TICKS=10000) in the sanitized build. Each run is RUN_TICKS
# of virtual time (default 4200: a minute); the runs of each face add up to about MINUTES of
# virtual time. Failures
# are printed with their seed (tools/monkey reproduces one: monkey PROGRAM GAMEDIR SEED 1
# TICKS FACE keep).
#   tests/monkey.sh [MINUTES] [FIRST_SEED] [FACES...]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
seed=${2:-1000}
shift 2 || shift $# || true
faces=("$@")
[ ${#faces[@]} -eq 0 ] && faces=(game editor game-auto)
ticks=${RUN_TICKS:-4200}
runs=$(( minutes * 4200 / ticks ))
cmake -B build-asan -S . -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)" --target zorvex monkey mkassets >/dev/null
build-asan/mkassets build-asan/game >/dev/null
rc=0
for face in "${faces[@]}"; do
  ASAN_OPTIONS=detect_leaks=0 build-asan/monkey build-asan/zorvex build-asan/game "$seed" "$runs" "$ticks" "$face" keep \
    | tee "build-asan/monkey-$face.log" | grep -v ': ok (' || rc=1
done
exit $rc
