#!/usr/bin/env bash
# Builds every fuzz target with clang into ./build-fuzz and runs each from a scratch copy of its seeds
# (fuzz/corpus/<the target's name without "fuzz_">). A finding, or a target without seeds, fails.
#   --seconds N   how long each target runs (default 10)
#   --jobs N      how many targets run at once (default 1)
#   any other argument names a target to run instead of all of them
# What a target finds is kept in build-fuzz/findings/<target>/ with its log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=10
parallel=1
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) parallel="$2"; shift 2 ;;
    *) only+=("$1"); shift ;;
  esac
done
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Only the fuzz targets and what they link are built; the libraries without optimisation, which compiles
# fastest (the targets instrument and optimise what they drive themselves).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON -DQUELM_BUILD_TESTS=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-$jobs}" --target fuzz_all

if [ ${#only[@]} -eq 0 ]; then
  for binary in build-fuzz/fuzz/fuzz_*; do
    [ -f "$binary" ] && [ -x "$binary" ] && only+=("$(basename "$binary")")
  done
fi
# A leak is a finding too, except the known faults of system libraries named in the suppressions.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitize/fuzz-lsan.supp:print_suppressions=0}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings="$PWD/build-fuzz/findings"

# Runs one target; its log goes to the findings folder and is shown when it fails.
run() {
  local name="$1" seeds="fuzz/corpus/${1#fuzz_}"
  if [ ! -d "$seeds" ]; then
    echo "$name: no seeds in $seeds" >&2
    return 1
  fi
  rm -rf "$findings/$name"
  mkdir -p "$scratch/$name" "$findings/$name"
  cp -r "$seeds/." "$scratch/$name/"
  if "build-fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$findings/$name/" "$scratch/$name" >"$findings/$name/log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$name/log" | grep -o '[0-9]*$') runs, no finding"
  else
    tail -n 60 "$findings/$name/log" >&2
    echo "$name: FINDING (see $findings/$name/)" >&2
    return 1
  fi
}

failed=0
running=0
for name in "${only[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
