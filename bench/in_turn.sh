#!/usr/bin/env bash
# Times two commands in turn (B A B A ...) with /usr/bin/time, so a drift in
# the machine's speed falls on both alike, and prints each run's whole-process
# figures and the median of the pairs' A/B ratios.
#
#   bench/in_turn.sh [-n RUNS] [--pin CPUS] --vs "COMMAND_B" -- COMMAND_A...
#
# COMMAND_B is one string split as a shell splits words; COMMAND_A is the rest.
# --pin runs both under taskset on those CPUs (e.g. 4,5). Put variables the
# commands need in the environment: VAR=1 bench/in_turn.sh ...
set -euo pipefail

runs=5
pin=""
b=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --pin) pin="$2"; shift 2 ;;
    --vs) b="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "in_turn: unknown option $1 (see the top of $0)" >&2; exit 2 ;;
  esac
done
if [ -z "$b" ] || [ $# -eq 0 ]; then
  echo "usage: $0 [-n RUNS] [--pin CPUS] --vs \"COMMAND_B\" -- COMMAND_A..." >&2
  exit 2
fi
read -r -a cmd_b <<<"$b"
cmd_a=("$@")
prefix=()
[ -n "$pin" ] && prefix=(taskset -c "$pin")

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# One run: prints "wall cpu peak_kib" of the whole process.
one() {
  /usr/bin/time -o "$out" -f "%e %U %S %M" "${prefix[@]}" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$out"
}

printf "%-4s %10s %10s %10s %10s %8s\n" run "A wall s" "A cpu s" "B wall s" "B cpu s" "A/B cpu"
ratios=()
for i in $(seq 1 "$runs"); do
  read -r bw bc bm < <(one "${cmd_b[@]}")
  read -r aw ac am < <(one "${cmd_a[@]}")
  r=$(awk -v a="$ac" -v b="$bc" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
  ratios+=("$r")
  printf "%-4s %10s %10s %10s %10s %8s   (peak KiB A %s, B %s)\n" "$i" "$aw" "$ac" "$bw" "$bc" "$r" "$am" "$bm"
done
printf "%s\n" "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "A/B cpu, median of %d pairs: %.3f\n", NR, m }'
