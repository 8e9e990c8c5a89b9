#!/usr/bin/env bash
# Configures and builds the project into ./build (Release with debug info). Uses ccache when it is
# installed; the cache is shared by every checkout of the project on this machine.
# QUELM_JOBS sets how many compile jobs run at once (all cores by default).
#
# With --sanitize as its first argument it builds into ./build-sanitize instead: a Debug build (Qt's
# own checks on) instrumented with AddressSanitizer and UndefinedBehaviorSanitizer, without the
# benchmarks. Any other argument goes to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QUELM_JOBS:-$(nproc 2>/dev/null || echo 2)}
build_dir=build
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir=build-sanitize
  # Line tables are all a report's stack needs; -O1 keeps the instrumented tests quick. Undefined
  # behaviour stops the program like an address fault does, so a test cannot pass over it.
  sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  config=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
    "-DCMAKE_CXX_FLAGS=$sanitize" "-DCMAKE_EXE_LINKER_FLAGS=$sanitize" "-DCMAKE_SHARED_LINKER_FLAGS=$sanitize"
    -DQUELM_BUILD_BENCH=OFF)
fi
launcher=()
if command -v ccache >/dev/null; then
  # Paths under the checkout are hashed relative to it, and the build folder's own path is left out,
  # so two checkouts of the same sources share their objects.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja "${config[@]}" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
