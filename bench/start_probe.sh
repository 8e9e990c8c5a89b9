#!/usr/bin/env bash
# Exec to first frame of the real program under Xvfb, beside a bare Qt window, with libraries of 0,
# 10,000 and 100,000 games; then resident memory and idle wake-ups at 100,000 games.
# Usage: bench/start_probe.sh BUILD_DIR [RUNS] [IDLE_SECONDS]
# (PROGRAM=path runs another build of the program with this build's probe, e.g. an earlier one.)
# The idle count is taken twice: with no window manager (the window never becomes active, as when the
# user works in another application) and under openbox, the window active with the Home carousel on
# screen, whose page changes every 7 s with a short fade.
set -euo pipefail
build=${1:?build folder}
runs=${2:-7}
idle=${3:-30}
probe="$build/bench/quelm_start_probe"
program=${PROGRAM:-$build/src/quelm}
scratch=$(mktemp -d)
wm=
trap 'kill $wm "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# The X server picks a free display itself and tells it once it is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.05; done
display=:$(head -n 1 "$scratch/display")
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

for games in 0 10000 100000; do
  home="$scratch/home-$games"
  mkdir -p "$home"
  if [ "$games" -gt 0 ]; then
    "$probe" make-library "$games" "$home/Library/Application Support/VuzedEza/library.json"
  fi
  for run in $(seq "$runs"); do
    HOME=$home "$probe" run -- "$program" | awk '/first-frame-ms/ {print $2}'
  done | median | xargs printf "quelm, %6d games: first frame %s ms (median of $runs)\n" "$games"
done
for run in $(seq "$runs"); do
  "$probe" run -- "$probe" bare-window | awk '/first-frame-ms/ {print $2}'
done | median | xargs printf "bare Qt window:       first frame %s ms (median of $runs)\n"

# The idle count starts once the start-up screens are over: the logo splash, then the controller banner
# for 10 s and its exit, over by about 20 s after start (a count that starts earlier measures their
# animations, not the idle program).
echo "quelm, 100000 games, after start, 25 s of start-up screens and $idle s idle:"
HOME="$scratch/home-100000" "$probe" run --settle 25 --idle "$idle" -- "$program" | sed 's/^/  /'
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
echo "quelm, 100000 games, the same under a window manager, the window active:"
HOME="$scratch/home-100000" "$probe" run --settle 25 --idle "$idle" -- "$program" | sed 's/^/  /'
