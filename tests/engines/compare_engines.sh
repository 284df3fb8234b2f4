#!/usr/bin/env bash
# The engine of this build against a reference build's (the x87 of an x86-64 build):
# ROWS random realistic rows (bench/batch/gen_rows.c, fixed seed) through both
# builds' wciecie-batch must give the same bytes, and every double of each row's
# intersection and accuracy figures is compared; the count of differing doubles is
# reported (a last-bit difference that no printed digit shows is allowed).
#
# usage: compare_engines.sh REFERENCE_BUILD THIS_BUILD [ROWS]
# environment: WCIECIE_TEST_EMULATOR, the command that runs this build's programs
#   (a cross build's), words separated by blanks.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 REFERENCE_BUILD THIS_BUILD [ROWS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
reference=$(realpath "$1")
this=$(realpath "$2")
rows=${3:-1000000}
read -r -a emulator <<<"${WCIECIE_TEST_EMULATOR:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 "$here/../../bench/batch/gen_rows.c" -o "$work/gen_rows" -lm
"$work/gen_rows" "$rows" >"$work/rows"

export LC_ALL=C LANG=C
for kind in csv list; do
  format=()
  # Every figure, with the most decimals the coordinates can have.
  [[ $kind == csv ]] && format=(--format csv --decimals 9 --sigma-angle 10)
  "$reference/app/batch/wciecie-batch" --quiet "${format[@]}" -o "$work/reference.$kind" \
    "$work/rows" 2>"$work/reference.err"
  "${emulator[@]}" "$this/app/batch/wciecie-batch" --quiet "${format[@]}" -o "$work/this.$kind" \
    "$work/rows" 2>"$work/this.err"
  if ! cmp -s "$work/reference.$kind" "$work/this.$kind"; then
    echo "FAIL: the $kind output of $rows rows differs; first differing lines:"
    diff "$work/reference.$kind" "$work/this.$kind" | head -10
    exit 1
  fi
  cmp -s "$work/reference.err" "$work/this.err" || {
    echo "FAIL: the summaries differ"
    diff "$work/reference.err" "$work/this.err"
    exit 1
  }
done
echo "$rows rows: the same bytes of CSV and point list from both engines"

"$reference/tests/engines/engine_doubles" <"$work/rows" >"$work/reference.doubles"
"${emulator[@]}" "$this/tests/engines/engine_doubles" <"$work/rows" >"$work/this.doubles"
paste -d '\n' "$work/reference.doubles" "$work/this.doubles" | awk '
  NR % 2 == 1 { split($0, ref, " "); next }
  {
    n = split($0, mine, " ")
    if (ref[1] != mine[1]) { print "FAIL: rows out of step at " ref[1]; bad = 1; exit 1 }
    rowDiffers = 0
    for (i = 2; i <= n; ++i) if (ref[i] != mine[i]) { ++doubles; rowDiffers = 1 }
    rowsDiffering += rowDiffers
    total += n - 1
  }
  END {
    if (bad) exit 1
    printf "%d of %d doubles differ (in %d rows)\n", doubles, total, rowsDiffering
  }'
