#!/usr/bin/env bash
# The game record's goals side by side, in one run, for the two sample libraries: the rich one (settings
# and play data) and the plain one (title, console, path, date added: most libraries). For each: what
# 100,000 games add to the program's resident memory over an empty library (goal: at most 45 MB; median
# of RUNS starts each, at SETTLE seconds), reading 10,000 games against simdjson's DOM parse of the same
# file (goal: at most 2.5 times), and reading 100,000 games against reading 10,000 (goal: at most 11
# times: the read grows with the file and nothing more). Reading is timed as medians of RUNS interleaved
# repetitions, CPU time (the reader runs on one thread). Then where the memory of the games goes: the
# resident megabytes of each mapping (a file, the heap, anonymous memory) that differ.
# Usage: bench/record_goals.sh BUILD_DIR [RUNS] [SETTLE_SECONDS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-3}
settle=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# Resident kB at SETTLE seconds, once per run; the smaps of the last run kept as smaps-GAMES[-SHAPE].
resident() {
  local games=$1 shape=${2:-}
  for run in $(seq "$runs"); do
    SMAPS_OUT="$scratch/smaps-$games${shape:+-$shape}" bash "$here/memory_probe.sh" "$build" "$games" "$settle" \
      $shape 2>/dev/null | awk '/^after/ {n++} n == 1 && /VmRSS/ {print $2}'
  done
}
empty=$(resident 0 | median)
rich=$(resident 100000 | median)
plain=$(resident 100000 plain | median)

export QT_QPA_PLATFORM=offscreen
"$build/bench/quelm_bench" \
  --benchmark_filter='^(BM_Decode(Plain)?Library/(10000|100000)|BM_SimdjsonParse(Plain)?10k)$' \
  --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true --benchmark_format=csv \
  2>/dev/null >"$scratch/decode.csv"
# CPU time in milliseconds, the fourth field.
cpu() { grep "^\"$1\"," "$scratch/decode.csv" | cut -d, -f4 | median; }

report() {
  awk -v name="$1" -v e="$empty" -v f="$2" -v d="$3" -v h="$4" -v p="$5" 'BEGIN {
    printf "%s sample:\n", name
    printf "  100,000 games over an empty library: %.1f MB (%.1f against %.1f MB)   goal: at most 45 MB\n",
      (f - e) / 1024, f / 1024, e / 1024
    printf "  reading 10,000 games: %.2f ms, %.2f times a DOM parse (%.2f ms)       goal: at most 2.5 times\n",
      d, d / p, p
    printf "  reading 100,000 games: %.1f ms, %.1f times 10,000                      goal: at most 11 times\n",
      h, h / d
  }'
}
report rich "$rich" "$(cpu BM_DecodeLibrary/10000)" "$(cpu BM_DecodeLibrary/100000)" "$(cpu BM_SimdjsonParse10k)"
report plain "$plain" "$(cpu BM_DecodePlainLibrary/10000)" "$(cpu BM_DecodePlainLibrary/100000)" \
  "$(cpu BM_SimdjsonParsePlain10k)"

# Resident MB per mapping, by file (anonymous memory and the heap by their kind).
mappings() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = (NF >= 6) ? $6 : "[anonymous]"; next}
       /^Rss:/ {rss[name] += $2}
       END {for (n in rss) printf "%s %d\n", n, rss[n]}' "$1" | sort
}
for shape in "" plain; do
  echo "what the ${shape:-rich} games add, by mapping (MB; the last run of each):"
  join -a1 -a2 -e 0 -o 0,1.2,2.2 <(mappings "$scratch/smaps-0") <(mappings "$scratch/smaps-100000${shape:+-$shape}") |
    awk '{d = ($3 - $2) / 1024; if (d >= 0.1 || d <= -0.1) printf "  %+6.1f  %s\n", d, $1}' | sort -g -r
done
