#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the fuzz targets with clang
# (./build-fuzz) and runs each briefly from its seeds (scripts/fuzz.sh).
#   --with-test-emulators  also installs the real emulators some tests start (setup.sh)
#   --bench                also builds the benchmarks and runs each of them once, briefly, so they keep working
#   --sanitize             builds into ./build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer
#                          (see build.sh) and runs the same tests there; any report fails its test (the
#                          fuzz targets are not built then)
set -euo pipefail
cd "$(dirname "$0")/.."
setup_args=()
build_args=()
sanitize=0
for argument in "$@"; do
  case "$argument" in
    --bench) build_args+=(-DQUELM_BUILD_BENCH=ON) ;;
    --sanitize) sanitize=1 ;;
    *) setup_args+=("$argument") ;;
  esac
done
bash scripts/setup.sh "${setup_args[@]}"
jobs=${QUELM_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ "$sanitize" -eq 0 ]; then
  bash scripts/build.sh "${build_args[@]}"
  cd build
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
  cd ..
  # Every fuzz target still builds and passes its seeds and a few seconds of new inputs.
  bash scripts/fuzz.sh --seconds 10 --jobs "$jobs"
  exit 0
fi
bash scripts/build.sh --sanitize "${build_args[@]}"
# Every report ends the program that made it with a failure. Leaks are looked for too, except in the
# system libraries named in the suppressions file (their caches live for the whole process).
# The leak checker is not told of the threads' dynamic TLS blocks (intercept_tls_get_addr=0): this
# compiler's runtime takes a block that starts 16 bytes into a page for the header of an old C library,
# reads a start and size from before it, and its leak check then crashes reading that range at exit
# (about 1 run in 50 of a test program that loads Qt's image plugins). The blocks are ordinary heap
# memory the C library allocates and frees, still looked through from the thread that holds them.
# A report ends its program with exit code 86 (kSanitizerExitCode of the tests' support), so that a test
# that starts the program itself tells a report of the started program from an ordinary failure.
suppressions="$PWD/scripts/sanitize"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1:print_summary=1:intercept_tls_get_addr=0:exitcode=86}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:exitcode=86}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$suppressions/lsan.supp:print_suppressions=0}"
cd build-sanitize
# The instrumented tests take more memory and time: half as many at once.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(( jobs > 2 ? jobs / 2 : 1 ))"
