#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Its options go to setup.sh
# (--with-test-emulators: the real emulators some tests start).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh "$@"
bash scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
