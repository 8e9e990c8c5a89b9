#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   --with-test-emulators  also installs the real emulators some tests start (setup.sh)
#   --bench                also builds the benchmarks and runs each of them once, briefly, so they keep working
set -euo pipefail
cd "$(dirname "$0")/.."
setup_args=()
build_args=()
for argument in "$@"; do
  case "$argument" in
    --bench) build_args+=(-DQUELM_BUILD_BENCH=ON) ;;
    *) setup_args+=("$argument") ;;
  esac
done
bash scripts/setup.sh "${setup_args[@]}"
bash scripts/build.sh "${build_args[@]}"
jobs=$(nproc 2>/dev/null || echo 2)
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
