#!/usr/bin/env bash
# Speed and memory of the batch program on inline rows, against a naive C program
# in double precision (sscanf, libm, printf) and against the engine alone.
#
# usage: bench/batch/run.sh PATH/TO/wciecie-batch [ROWS]     (ROWS default 1000000)
# environment: RUNS (alternating rounds, default 5), RSS_ROWS (row counts for the
#   peak RSS, default "1000000 10000000"), WCIECIE_BENCH_BUILD (build folder for the
#   engine loop, default build-bench at the top of the source tree).
#
# Generates the row file once (fixed seed), checks that --jobs 1, --jobs 2 and the
# naive program compute the same points, then runs the three alternately, RUNS
# times each, and reports the median wall-clock rate in rows per second, the CPU
# time, the ratios, the engine's rate on rows already in memory (the floor) and the
# peak RSS (/usr/bin/time -f %M) for each row count of RSS_ROWS, rows streamed
# through a pipe. Exits 1 when the outputs disagree or --jobs 1 takes more CPU time
# than the naive program.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 PATH/TO/wciecie-batch [ROWS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
batch=$(realpath "$1")
rows=${2:-1000000}
runs=${RUNS:-5}
rssRows=${RSS_ROWS:-"1000000 10000000"}
build=${WCIECIE_BENCH_BUILD:-$repo/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- what the measurement needs -------------------------------------------------
cc -O2 "$here/gen_rows.c" -o "$work/gen_rows" -lm
cc -O2 "$here/naive.c" -o "$work/naive" -lm
if [[ -f $build/CMakeCache.txt ]]; then  # an existing build keeps its other settings
  cmake -S "$repo" -B "$build" -DWCIECIE_BENCH=ON >/dev/null
else
  cmake -S "$repo" -B "$build" -G Ninja -DWCIECIE_BENCH=ON -DWCIECIE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target batch_engine_floor >/dev/null
"$work/gen_rows" "$rows" >"$work/rows"
echo "rows: $rows inline rows, $(stat -c %s "$work/rows") bytes; $runs alternating rounds"
# Other work on the machine slows the wall clock and hides the second core; the CPU
# times are less affected. The load is shown so that figures can be judged.
echo "load average before: $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores"

# --- the same points from all three ---------------------------------------------
# The batch program's summary line goes to a file; it is shown when a run fails.
quietly() {
  "$@" 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }
}
quietly "$batch" --jobs 1 --quiet -o "$work/jobs1.out" "$work/rows"
quietly "$batch" --jobs 2 --quiet -o "$work/jobs2.out" "$work/rows"
"$work/naive" <"$work/rows" >"$work/naive.out"
cmp "$work/jobs1.out" "$work/jobs2.out" || { echo "--jobs 1 and --jobs 2 differ" >&2; exit 1; }
# Same point numbers in the same order; coordinates within a rounding of the last
# digit (the naive program's double and the batch program's extended arithmetic
# may round a third decimal differently).
paste -d ' ' "$work/jobs1.out" "$work/naive.out" | awk -v rows="$rows" '
  { if ($1 != $4) { print "row " NR ": " $1 " vs " $4; bad = 1; exit }
    d = $2 - $5; if (d < 0) d = -d; if (d > worst) worst = d
    d = $3 - $6; if (d < 0) d = -d; if (d > worst) worst = d }
  END { if (bad) exit 1
        if (NR != rows) { print NR " lines, expected " rows; exit 1 }
        printf "outputs agree: %d points, largest coordinate difference %.3f m\n", NR, worst
        if (worst > 0.0015) exit 1 }' || { echo "the batch program and the naive program disagree" >&2; exit 1; }

# --- alternating timed runs -----------------------------------------------------
# Wall time from the clock around the run; CPU time (user + system) from time(1).
timed() {
  local name=$1 start end
  shift
  start=$(date +%s%N)
  quietly /usr/bin/time -f "%U %S" -o "$work/cpu" "$@"
  end=$(date +%s%N)
  echo "$(( end - start )) $(awk '{ print $1 + $2 }' "$work/cpu")" >>"$work/$name.times"
}
for ((round = 0; round < runs; ++round)); do
  timed jobs1 "$batch" --jobs 1 --quiet -o "$work/out" "$work/rows"
  timed naive "$work/naive" <"$work/rows" >"$work/out"
  timed jobs2 "$batch" --jobs 2 --quiet -o "$work/out" "$work/rows"
done

median() {  # median of column $2 of file $1
  sort -g -k "$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
declare -A wall cpu rate cpuRate
for name in jobs1 naive jobs2; do
  wall[$name]=$(awk -v ns="$(median "$work/$name.times" 1)" 'BEGIN { printf "%.3f", ns / 1e9 }')
  cpu[$name]=$(awk -v s="$(median "$work/$name.times" 2)" 'BEGIN { printf "%.2f", s }')
  rate[$name]=$(awk -v r="$rows" -v s="${wall[$name]}" 'BEGIN { printf "%.0f", r / s }')
  cpuRate[$name]=$(awk -v r="$rows" -v s="${cpu[$name]}" 'BEGIN { printf "%.0f", r / s }')
done
read -r rate[floor] cpuRate[floor] _ < <("$build/bench/batch_engine_floor" "$work/rows")

line() { printf '%-26s %10s %12s %10s %12s\n' "$@"; }
line "" "wall" "rows/s" "CPU" "rows/s"
line "wciecie-batch --jobs 1" "${wall[jobs1]} s" "${rate[jobs1]}" "${cpu[jobs1]} s" "${cpuRate[jobs1]}"
line "naive C program (double)" "${wall[naive]} s" "${rate[naive]}" "${cpu[naive]} s" "${cpuRate[naive]}"
line "wciecie-batch --jobs 2" "${wall[jobs2]} s" "${rate[jobs2]}" "${cpu[jobs2]} s" "${cpuRate[jobs2]}"
line "engine alone (floor)" "" "${rate[floor]}" "" "${cpuRate[floor]}"
echo "(medians; rows/s = rows / median time)"
awk -v j1="${rate[jobs1]}" -v nv="${rate[naive]}" -v j2="${rate[jobs2]}" -v fl="${rate[floor]}" \
    -v c1="${cpuRate[jobs1]}" -v cn="${cpuRate[naive]}" -v cf="${cpuRate[floor]}" 'BEGIN {
  printf "--jobs 1 / naive:    %.2f (wall)  %.2f (CPU)\n", j1 / nv, c1 / cn
  printf "--jobs 2 / --jobs 1: %.2f (wall)\n", j2 / j1
  printf "--jobs 1 / floor:    %.2f (wall)  %.2f (CPU): the engine alone is %.1fx (wall), %.1fx (CPU) the one-thread rate\n", j1 / fl, c1 / cf, fl / j1, cf / c1 }'
echo "load average after the timed runs: $(cut -d ' ' -f 1-3 /proc/loadavg)"

# --- peak RSS -------------------------------------------------------------------
# Rows streamed from the generator through a pipe, points to /dev/null: the memory
# of the program alone, whatever the number of rows.
for n in $rssRows; do
  for jobs in 1 2; do
    "$work/gen_rows" "$n" | quietly /usr/bin/time -f %M -o "$work/rss" "$batch" --jobs "$jobs" --quiet - >/dev/null
    echo "peak RSS, $n rows, --jobs $jobs: $(cat "$work/rss") KiB"
  done
  "$work/gen_rows" "$n" | /usr/bin/time -f %M -o "$work/rss" "$work/naive" >/dev/null
  echo "peak RSS, $n rows, naive C program: $(cat "$work/rss") KiB"
done

# Both are single-threaded and bound by the processor, so their CPU times compare
# them fairly even while other work shares the machine.
awk -v j1="${cpuRate[jobs1]}" -v nv="${cpuRate[naive]}" 'BEGIN { exit !(j1 >= nv) }' ||
  { echo "--jobs 1 is slower than the naive program" >&2; exit 1; }
