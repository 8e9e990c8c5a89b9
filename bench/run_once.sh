#!/usr/bin/env bash
# Runs every benchmark once, each in a process of its own, so that the benchmarks keep building and
# running to their end; the figures of such a run mean nothing. Each runs for a twentieth of a second at
# least (as many iterations as fit, one for the slow ones), so a benchmark whose later iterations fail
# fails here too. An error, or a benchmark program that stops before its end, fails the run. The
# 100,000-game sizes are left to real measuring.
# Usage: run_once.sh path/to/quelm_bench
set -uo pipefail
bench=$1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
names=$("$bench" --benchmark_list_tests 2>/dev/null | grep -v 100000)
[ -n "$names" ] || { echo "no benchmarks listed"; exit 1; }
failed=0
for name in $names; do
  if ! out=$("$bench" --benchmark_min_time=0.05 --benchmark_filter="^${name}\$" 2>&1) ||
     grep -q "ERROR OCCURRED" <<<"$out"; then
    echo "FAILED: $name"
    printf '%s\n' "$out" | tail -20
    failed=1
  else
    echo "ran: $name"
  fi
done
exit $failed
