#!/usr/bin/env bash
# The software engine against the x87 engine on this x86-64 machine, side by side in
# one run: the batch program on ROWS inline rows with one thread, and the start-up
# and end of the dialogue on its worked example.
#
# usage: bench/engines/run.sh X87_BUILD SOFT_BUILD [ROWS]     (ROWS default 1000000)
#   e.g. cmake -B build-soft -DWCIECIE_ENGINE=soft && cmake --build build-soft
#        bench/engines/run.sh build build-soft
# environment: RUNS (alternating rounds of the batch, default 5), STARTS (runs of
#   the dialogue each, default 1000).
#
# The two builds must write the same bytes for the rows; then each batch program
# runs alternately RUNS times (median wall time and CPU time), and the dialogue's
# harness of bench/startup runs the two dialogues alternately.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 X87_BUILD SOFT_BUILD [ROWS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
x87=$(realpath "$1")
soft=$(realpath "$2")
rows=${3:-1000000}
runs=${RUNS:-5}
starts=${STARTS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 "$here/../batch/gen_rows.c" -o "$work/gen_rows" -lm
cc -O2 "$here/../startup/harness.c" -o "$work/harness"
"$work/gen_rows" "$rows" >"$work/rows"
echo "rows: $rows inline rows; $runs alternating rounds; load average $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores"

for engine in x87 soft; do
  build=${!engine}
  "$build/app/batch/wciecie-batch" --jobs 1 --quiet -o "$work/$engine.out" "$work/rows"
done
cmp "$work/x87.out" "$work/soft.out" || { echo "the two engines' outputs differ" >&2; exit 1; }

timed() {  # name command...
  local name=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$work/cpu" "$@"
  end=$(date +%s%N)
  echo "$(( end - start )) $(awk '{ print $1 + $2 }' "$work/cpu")" >>"$work/$name.times"
}
for ((round = 0; round < runs; ++round)); do
  for engine in x87 soft; do
    build=${!engine}
    timed "$engine" "$build/app/batch/wciecie-batch" --jobs 1 --quiet -o "$work/out" "$work/rows"
  done
done
median() {  # median of column $2 of file $1
  sort -g -k "$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
declare -A rate cpuRate
for engine in x87 soft; do
  rate[$engine]=$(awk -v r="$rows" -v ns="$(median "$work/$engine.times" 1)" 'BEGIN { printf "%.0f", r / (ns / 1e9) }')
  cpuRate[$engine]=$(awk -v r="$rows" -v s="$(median "$work/$engine.times" 2)" 'BEGIN { printf "%.0f", r / s }')
  printf 'wciecie-batch --jobs 1, %-4s engine: %10s rows/s (wall) %10s rows/s (CPU)\n' \
    "$engine" "${rate[$engine]}" "${cpuRate[$engine]}"
done
awk -v s="${rate[soft]}" -v x="${rate[x87]}" -v cs="${cpuRate[soft]}" -v cx="${cpuRate[x87]}" \
  'BEGIN { printf "soft / x87: %.2f (wall)  %.2f (CPU)\n", s / x, cs / cx }'

echo "dialogue start-up and end, the worked example, $starts runs each (first: x87, second: soft):"
printf '5000\n5000\n5300\n5400\n60\n55\n\n' >"$work/input"
"$work/harness" "$starts" "$work/input" "$work/dialogue.out" "$x87/app/wciecie" "$soft/app/wciecie"
