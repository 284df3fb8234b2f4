#!/usr/bin/env bash
# The share of the batch program's time spent in the number text (reading the
# fields, writing the coordinates and figures), from a sampling profile.
#
# usage: bench/batch/number_text_share.sh PATH/TO/wciecie-batch [ROWS]   (default 1000000)
#
# Profiles one thread (--jobs 1) over the same generated rows (fixed seed), once
# writing the list and once the CSV report with accuracy figures (--sigma-angle 10),
# with `perf record -e cpu-clock` (a software clock: it works where the hardware
# counters are not available). The number text is every function of
# numerics/number_text.cpp; the wall time of an unprofiled run is shown beside it.
# Build the program with -fno-omit-frame-pointer for readable symbols.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 PATH/TO/wciecie-batch [ROWS]" >&2; exit 2; }
command -v perf >/dev/null || { echo "perf (linux-perf) is needed" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
batch=$(realpath "$1")
rows=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 "$here/gen_rows.c" -o "$work/gen_rows" -lm
"$work/gen_rows" "$rows" >"$work/rows"
numberText='textToReal|realToText|fixedText|exponentText|specialText|scaleByPowerOfTen|decimalScale|formDigits|Mantissa|roundToInteger|TextWriter|writeDecimal|number_text'

for format in list csv; do
  run=("$batch" --jobs 1 --quiet --format "$format" --sigma-angle 10 -o "$work/out" "$work/rows")
  perf record -q -e cpu-clock -F 4000 -o "$work/perf.data" "${run[@]}" 2>/dev/null
  share=$(perf report -i "$work/perf.data" --no-children --sort symbol --stdio -g none 2>/dev/null |
    grep -E '^ +[0-9]' | grep -E "$numberText" | awk '{ s += $1 } END { printf "%.1f", s }')
  start=$(date +%s%N)
  "${run[@]}" 2>/dev/null
  end=$(date +%s%N)
  printf '%-5s %6.3f s for %s rows, number text %5s%% of the samples\n' "$format" \
    "$(echo "($end - $start) / 1000000000" | bc -l)" "$rows" "$share"
done
