#!/usr/bin/env bash
# Two builds of the batch program side by side: the same bytes from both and the CPU
# time of each, for a change that must not make the program slower.
#
# usage: bench/batch/compare.sh OLD/wciecie-batch NEW/wciecie-batch [ROWS]
# environment: RUNS (alternating rounds, default 7), FORMATS (default "list csv").
#
# Generates the rows once (fixed seed), checks that both programs write the same
# bytes in every format of FORMATS (and the same standard error), then runs them
# alternately, RUNS times each with --jobs 1, and prints the median user + system
# CPU time of each and their ratio NEW/OLD. Exits 1 when the outputs differ.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 OLD/wciecie-batch NEW/wciecie-batch [ROWS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
rows=${3:-1000000}
runs=${RUNS:-7}
formats=${FORMATS:-"list csv"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 "$here/gen_rows.c" -o "$work/gen_rows" -lm
"$work/gen_rows" "$rows" >"$work/rows"
echo "rows: $rows inline rows; $runs alternating rounds; load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"

for format in $formats; do
  for which in old new; do
    status=0
    "${!which}" --jobs 1 --quiet --format "$format" -o "$work/$which.$format" "$work/rows" \
      2>"$work/$which.$format.err" || status=$?
    echo "$status" >"$work/$which.$format.status"
  done
  for part in "" .err .status; do
    cmp "$work/old.$format$part" "$work/new.$format$part" ||
      { echo "$format: the two programs differ ($part)" >&2; exit 1; }
  done
  echo "$format: the same bytes ($(stat -c %s "$work/new.$format") bytes)"
done

# The CPU time of one run, user + system, in seconds.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$1" --jobs 1 --quiet -o "$work/out" "$work/rows" 2>/dev/null
  awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}
: >"$work/old.times"
: >"$work/new.times"
for ((round = 0; round < runs; ++round)); do
  cpu "$old" >>"$work/old.times"
  cpu "$new" >>"$work/new.times"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m_old=$(median "$work/old.times")
m_new=$(median "$work/new.times")
echo "old: $(tr '\n' ' ' <"$work/old.times")-> median $m_old s"
echo "new: $(tr '\n' ' ' <"$work/new.times")-> median $m_new s"
awk -v o="$m_old" -v n="$m_new" 'BEGIN { printf "CPU time new/old: %.3f\n", n / o }'
