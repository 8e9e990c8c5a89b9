#!/usr/bin/env bash
# Configures and builds the project into ./build (Release with debug info). Uses ccache when it is
# installed; the cache is shared by every checkout of the project on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
if command -v ccache >/dev/null; then
  # Paths under the checkout are hashed relative to it, and the build folder's own path is left out,
  # so two checkouts of the same sources share their objects.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build build -j "$jobs"
