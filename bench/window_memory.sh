#!/bin/sh
# The window's memory over one level demo: plays demo/LEVEL.txt to its end in
# the window under a virtual display (768 x 1024, muted, as fast as frames
# are drawn, a fresh data directory) and prints the game process's resident
# peak in MiB. Run it in turn with another build's program and take medians:
#   bench/window_memory.sh build/host/merrymend teeth
# LEVEL: arm, knee, brain (the head) or teeth.
set -eu
exe=${1:?usage: window_memory.sh MERRYMEND LEVEL}
level=${2:?usage: window_memory.sh MERRYMEND LEVEL}
root=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# /usr/bin/time reports the largest resident peak of the processes it waited
# for: the game's (the virtual display runs beside it, not under it).
cd "$root"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} LP_NUM_THREADS=${LP_NUM_THREADS:-2} \
  xvfb-run -a -s "-screen 0 1400x1400x24" /usr/bin/time -f "%M" -o "$data/peak" \
  "$exe" --script "demo/$level.txt" --quit-after-script --fast --mute --size 768x1024 \
  --data "$data/game" >/dev/null 2>&1
awk '{ printf "%s peak %.1f MiB\n", LEVEL, $1 / 1024 }' LEVEL="$level" "$data/peak"
