#!/usr/bin/env bash
# Resident memory of the real program under Xvfb after start with a library of GAMES sample games, and
# where its heap is: the allocator's own count per arena (the library is read on a worker thread, so
# its texts sit in that thread's arena; big lists are mapped on their own), then the same after the
# allocator has given every free page back (what fragmentation costs).
# Usage: bench/memory_probe.sh BUILD_DIR GAMES [SETTLE_SECONDS] [plain]
# (plain: the games hold what most libraries hold, title, console, path and date added, about 190 bytes
# a game in the file, instead of the benchmarks' rich sample games of about 840 bytes.)
# (PROGRAM=path measures another build of the program with this build's probe; SMAPS_OUT=file keeps
# the program's /proc/PID/smaps at that moment.) Needs gdb.
set -uo pipefail
build=${1:?build folder}
games=${2:?number of games}
settle=${3:-10}
shape=${4:-}
probe="$build/bench/quelm_start_probe"
program=${PROGRAM:-$build/src/quelm}
scratch=$(mktemp -d)
# The X server picks a free display itself and tells it once it is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$quelm" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.05; done
display=:$(head -n 1 "$scratch/display")
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
home="$scratch/home"
mkdir -p "$home"
[ "$games" -gt 0 ] && "$probe" make-library "$games" "$home/Library/Application Support/VuzedEza/library.json" $shape
HOME=$home "$program" >/dev/null 2>"$scratch/stderr" &
quelm=$!
sleep "$settle"
echo "after $settle s:"
grep -E "VmRSS|RssAnon|RssFile" "/proc/$quelm/status" | sed 's/^/  /'
[ -n "${SMAPS_OUT:-}" ] && cp "/proc/$quelm/smaps" "$SMAPS_OUT"
# malloc_stats() prints to the program's own standard error.
gdb -batch -p "$quelm" -ex 'call (void)malloc_stats()' -ex 'call (int)malloc_trim(0)' >/dev/null 2>&1
sleep 0.5
# Arenas holding more than 1 MB, and the total with the big blocks mapped on their own.
awk '/^Arena|^Total/ {name = $0} /in use bytes/ {if ($NF > 1000000 || name ~ /Total/) printf "  %-20s %6.1f MB in use\n", name, $NF / 1048576}' "$scratch/stderr"
echo "after giving free pages back:"
grep -E "VmRSS|RssAnon" "/proc/$quelm/status" | sed 's/^/  /'
