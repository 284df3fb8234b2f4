#!/bin/bash
# Fewer threads, not failure: under a limit on address space (ulimit -v, in a
# subshell), every run with more than one worker thread asked for (the default,
# --jobs 2, --jobs 32) succeeds wherever --jobs 1 succeeds, with the same bytes on
# standard output and the same summary, and at most one note about the threads it
# could not have. Limits from too little for any run to plenty.
#   fewer_threads_check.sh WCIECIE_BATCH
set -u
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LANG=C
unset LC_ALL LC_MESSAGES

awk 'BEGIN { for (i = 1; i <= 200000; i++) printf "%d 5000.%03d 5000 5300 5400 60 55\n", i, i % 1000 }' >book.txt

# run KIB NAME ARGS...: the program under KIB KiB of address space; NAME.out,
# NAME.err, and its exit status.
run() {
  local limit=$1 name=$2
  shift 2
  (ulimit -v "$limit" && exec "$exe" "$@") >"$name.out" 2>"$name.err"
}

# A program built with the address sanitizer cannot run under any of these limits.
if ! run $((1024 * 1024)) probe --jobs 1 book.txt; then
  echo "skipped: even --jobs 1 fails under 1 GiB of address space (a sanitizer build?)"
  exit 77
fi

note='^wciecie-batch: (no worker thread could be started; the rows are computed one after another|only [0-9]+ of [0-9]+ worker threads could be started)$'
failures=0 compared=0 notes=0
for mib in 8 10 12 14 16 18 20 22 24 26 28 30 32 36 40 48 64 96 128 256 384; do
  kib=$((mib * 1024))
  run "$kib" one --jobs 1 book.txt || continue
  for jobs in default 2 32; do
    args=(book.txt)
    [ "$jobs" = default ] || args=(--jobs "$jobs" book.txt)
    compared=$((compared + 1))
    if ! run "$kib" many "${args[@]}"; then
      echo "FAIL: ${mib} MiB: --jobs $jobs failed where --jobs 1 succeeded:"
      cat many.err
      failures=$((failures + 1))
      continue
    fi
    if ! cmp -s one.out many.out; then
      echo "FAIL: ${mib} MiB: --jobs $jobs wrote other results than --jobs 1"
      failures=$((failures + 1))
    fi
    noted=$(grep -cE "$note" many.err)
    notes=$((notes + noted))
    if [ "$noted" -gt 1 ] || ! diff -q one.err <(grep -vE "$note" many.err) >/dev/null; then
      echo "FAIL: ${mib} MiB: --jobs $jobs: standard error is not the summary and at most one note:"
      cat many.err
      failures=$((failures + 1))
    fi
  done
done
echo "$compared runs compared with --jobs 1, $notes with a note about fewer threads, $failures failed"
# The limits reach the runs that must go on with fewer threads.
if [ "$notes" -eq 0 ]; then
  echo "FAIL: no run had fewer threads: the limits do not reach them"
  exit 1
fi
[ "$failures" -eq 0 ]
