#!/usr/bin/env bash
# Start-up and end of the program against a minimal C program that reads the same
# seven lines and writes the same 295 bytes (built with the compiler's defaults).
# Input from a file, output to a file, both run alternately in one measurement;
# then the instructions each executes, under callgrind.
#
# usage: bench/startup/run.sh PATH/TO/wciecie [RUNS]   (exit 1 when the ratio is above 1.0)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
runs=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc "$here/minimal.c" -o "$work/minimal"
cc -O2 "$here/harness.c" -o "$work/harness"
printf '5000\n5000\n5300\n5400\n60\n55\n\n' >"$work/input"

# Both must write the very same bytes.
"$program" <"$work/input" >"$work/program.out"
"$work/minimal" <"$work/input" >"$work/minimal.out"
cmp "$work/program.out" "$work/minimal.out"
test "$(stat -c %s "$work/program.out")" -eq 295

for exe in "$program" "$work/minimal"; do
  count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" \
            <"$work/input" 2>&1 >/dev/null | sed -n 's/.*Collected : //p')
  echo "$(basename "$exe"): $count instructions (callgrind)"
done

"$work/harness" "$runs" "$work/input" "$work/out" "$program" "$work/minimal"
