#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs each for SECONDS (default 60) of real time, one after another, each
# seeded from the game's data and the fixtures and growing its corpus in
# build-fuzz/corpus/TARGET. A failing input is copied to tests/fuzz/regress/TARGET/ (the
# regression suite runs that folder); the summary says which target found what.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
top=$(pwd)
out=build-fuzz

if ! command -v clang++ >/dev/null; then
  echo "fuzzing needs clang (apt-get install clang)" >&2
  exit 1
fi
CXX=clang++ cmake -B "$out" -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON -DZV_SANITIZE=ON >/dev/null || exit 1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
build_list=(mkassets)
for t in "${targets[@]}"; do build_list+=("fuzz_$t"); done
cmake --build "$out" -j"$(nproc)" --target "${build_list[@]}" >"$out/fuzz-build.log" 2>&1 \
  || { tail -30 "$out/fuzz-build.log"; exit 1; }
game="$top/$out/game"
"$out/mkassets" "$game" >/dev/null || exit 1

# Seeds: the same files the regression suite feeds each target.
seed() {
  local t=$1 dir=$out/corpus/$1
  mkdir -p "$dir"
  case $t in
    read_asc)  cp "$game"/*.asc tests/fixtures/asc/*.asc "$dir"/ ;;
    material)  cp "$game"/material/*.mat tests/fixtures/asc/material/*.mat "$dir"/ ;;
    hsi)       cp "$game"/material/*.raw "$game"/data/*.raw "$dir"/ ;;
    raw)       cp "$game"/data/*.raw "$game"/material/*.dat "$dir"/ ;;
    highscore) cp "$game"/data/*.hi "$dir"/ ;;
    module)    cp "$game"/data/*.xm "$dir"/ ;;
  esac 2>/dev/null
  [ -d "tests/fuzz/seeds/$t" ] && cp "tests/fuzz/seeds/$t"/* "$dir"/
  [ -d "tests/fuzz/regress/$t" ] && cp "tests/fuzz/regress/$t"/* "$dir"/ 2>/dev/null
  true
}

summary=()
for t in "${targets[@]}"; do
  seed "$t"
  # A folder in memory: some readers and writers sync every file they write.
  work=$(mktemp -d "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/fuzzrun_$t.XXXXXX")
  log="$top/$out/fuzz-$t.log"
  echo "== $t: $seconds s"
  # Leak checking stays on: the program's own allocations must not leak per input.
  ( cd "$work" && TMPDIR=$work ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      nice -n 19 "$top/$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=262144 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$work/" "$top/$out/corpus/$t" ) >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  found=$(ls "$work" 2>/dev/null | grep -E '^(crash|leak|timeout|oom|slow-unit)-' || true)
  if [ -n "$found" ]; then
    mkdir -p "tests/fuzz/regress/$t"
    for a in $found; do cp "$work/$a" "tests/fuzz/regress/$t/$a"; done
    summary+=("$t: ${runs:-?} inputs, cov ${cov:-?}: FOUND $(echo $found | tr '\n' ' ') (kept in tests/fuzz/regress/$t, log $log)")
  elif [ $rc -ne 0 ]; then
    summary+=("$t: ${runs:-?} inputs, cov ${cov:-?}: fuzzer ended with code $rc (log $log)")
  else
    summary+=("$t: ${runs:-?} inputs, cov ${cov:-?}: nothing found")
  fi
  rm -rf "$work"
done
echo
printf '%s\n' "${summary[@]}"
