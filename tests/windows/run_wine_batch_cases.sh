#!/usr/bin/env bash
# Runs the Windows wciecie-batch.exe under wine, without a display, over the table
# of batch cases that the Linux tests run too (tests/data/batch_cases/, one folder a
# case: args, stdin, expected.stdout, expected.stderr, expected.exit, expected.file.F
# and the input files), and compares every byte after turning CR LF into LF: the
# Windows program ends its lines with CR LF. No file but the inputs and the expected
# ones may be left in the case's folder. Every case runs as written and with one
# worker thread.
#
#   tests/windows/run_wine_batch_cases.sh path/to/wciecie-batch.exe [cases-folder]
#
# WCIECIE_RUNNER names the program that runs a Windows executable (default: wine).
# Exit status: 0 when every case passed.
set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! -f $1 ]]; then
  echo "usage: $0 path/to/wciecie-batch.exe [cases-folder]" >&2
  exit 2
fi
EXE=$(realpath "$1")
CASES=$(realpath "${2:-$(dirname "$0")/../data/batch_cases}")
# shellcheck source=wine_environment.sh
source "$(dirname "$0")/wine_environment.sh"
# Wine reads the Unix command line and file names in the locale's character set:
# UTF-8, so that the cases' names outside the ANSI code page reach the program whole.
# The program takes its messages' language from LC_ALL first: C, English, as the
# expected texts are (a case asks for Polish with --lang pl).
export LC_ALL=C.UTF-8
unset LC_MESSAGES
export LANG=C

FAILURES=0
RUNS=0
fail() {
  echo "FAIL $CASE ($MODE): $*"
  FAILURES=$((FAILURES + 1))
}

# $1 with every CR LF turned into LF, into $2.
normalised() { sed 's/\r$//' "$1" >"$2"; }

compare() {  # expected-file seen-file what
  normalised "$2" "$WORK/seen"
  if ! cmp -s "$1" "$WORK/seen"; then
    fail "$3 differs; expected then seen:"
    od -c "$1" | head -10
    od -c "$WORK/seen" | head -10
  fi
}

# The first run in a new wine prefix sets the prefix up and may talk about it.
"$RUNNER" cmd /c exit >/dev/null 2>&1 </dev/null

for folder in "$CASES"/*/; do
  CASE=$(basename "$folder")
  mapfile -t args <"$folder/args"
  input=/dev/null
  [[ -f $folder/stdin ]] && input=$folder/stdin
  for MODE in as-written jobs-1; do
    run=("${args[@]}")
    [[ $MODE == jobs-1 ]] && run=(--jobs 1 "${args[@]}")
    rm -rf "$WORK/case" && mkdir "$WORK/case"
    allowed=" "
    for file in "$folder"/*; do
      name=$(basename "$file")
      if [[ $name == expected.file.* ]]; then allowed+="${name#expected.file.} "; fi
      [[ $name == args || $name == stdin || $name == expected.* ]] && continue
      cp "$file" "$WORK/case/"
      allowed+="$name "
    done
    (cd "$WORK/case" && timeout "$RUN_TIMEOUT" "$RUNNER" "$EXE" "${run[@]}" <"$input" >"$WORK/out" 2>"$WORK/err")
    code=$?
    RUNS=$((RUNS + 1))
    [[ $code == $(cat "$folder/expected.exit") ]] || fail "exit code $code, expected $(cat "$folder/expected.exit")"
    compare "$folder/expected.stdout" "$WORK/out" "standard output"
    compare "$folder/expected.stderr" "$WORK/err" "standard error"
    for expected in "$folder"/expected.file.*; do
      [[ -e $expected ]] || continue
      compare "$expected" "$WORK/case/${expected##*/expected.file.}" "file ${expected##*/expected.file.}"
    done
    for file in "$WORK/case"/* "$WORK/case"/.[!.]*; do
      [[ -e $file ]] || continue
      [[ $allowed == *" $(basename "$file") "* ]] || fail "left behind: $(basename "$file")"
    done
  done
done

if ((RUNS == 0)); then
  CASE=$CASES MODE=table fail "no cases read"
fi
if ((FAILURES > 0)); then
  echo "$FAILURES failed check(s) in $RUNS runs under $RUNNER"
  exit 1
fi
echo "all $RUNS batch runs under $RUNNER passed"
