#!/usr/bin/env bash
# Runs the Windows program end to end under wine, without a display, and compares
# every byte it writes with what the dialogue and the failure report must be.
#
#   tests/windows/run_wine_cases.sh path/to/wciecie.exe [path/to/wciecie_fault.exe]
#
# The second program, when given, starts up like wciecie and faults on purpose: its
# processor faults must come out as the same kind of report.
# WCIECIE_RUNNER names the program that runs a Windows executable (default: wine).
# The cases are those of tests/data/dialogue_cases.tsv, which the Linux tests run
# too; WCIECIE_DIALOGUE_CASES names another table of the same form instead.
# Each case feeds standard input from a file and writes standard output to a file,
# then again through pipes on both sides. Standard output must match the table's
# bytes exactly; standard error too, with this program's file name for the table's
# {MODULE} and, for its {LOCATION}, 8 hexadecimal digits that must be an offset
# inside the executable's image. Exit status: 0 when every case passed.
set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! -f $1 || ($# -eq 2 && ! -f $2) ]]; then
  echo "usage: $0 path/to/wciecie.exe [path/to/wciecie_fault.exe]" >&2
  exit 2
fi
EXE=$(realpath "$1")
MODULE=$(basename "$EXE")
# shellcheck source=wine_environment.sh
source "$(dirname "$0")/wine_environment.sh"

# ---- The bytes the program must write -----------------------------------------

CRLF=$'\r\n'

# REPORT gets a failure report masked as in the table, for the runs that are not
# the table's: $1 the failure class, $2 the message. (Set, not printed: a command
# substitution would drop the final line end.)
report_pattern() {
  printf -v REPORT 'Exception %s in module {MODULE} at {LOCATION}.%s%s.%s%s' \
    "$1" "$CRLF" "$2" "$CRLF" "$CRLF"
}

# ---- Checks --------------------------------------------------------------------

# The executable's SizeOfImage, from its PE header: every offset the report shows
# must lie inside the image, past the headers' first page.
pe_field() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
image_size() { pe_field "$1" $(($(pe_field "$1" 60) + 24 + 56)); }
IMAGE_SIZE=$(image_size "$EXE")

FAILURES=0
fail() {
  echo "FAIL $CASE ($MODE): $*"
  FAILURES=$((FAILURES + 1))
}

# The variable $1 gets the bytes of file $2, trailing line ends included.
read_file() { IFS= read -r -d '' "$1" <"$2"; }

show() { od -c | head -20; }

# The failure location's digits of each case, to compare sites across cases.
declare -A SITE

# $1: the file of the bytes standard output must hold.
check_output() {
  cmp -s "$1" "$WORK/out" && return
  fail "standard output differs; expected then seen:"
  show <"$1"
  show <"$WORK/out"
}

# $1: standard error as the table gives it (decoded, masks and all); empty when
# nothing may be reported.
check_error() {
  local seen expected prefix suffix digits
  read_file seen "$WORK/err"
  if [[ -z $1 ]]; then
    [[ -z $seen ]] || { fail "unexpected report:"; show <<<"$seen"; }
    return
  fi
  # Quoted, the module name is taken as it is, whatever characters it holds.
  expected=${1//"{MODULE}"/"$MODULE"}
  prefix=${expected%%"{LOCATION}"*}
  suffix=${expected#*"{LOCATION}"}
  digits=${seen:${#prefix}:8}
  if [[ $seen != "$prefix$digits$suffix" || ! $digits =~ ^[0-9A-F]{8}$ ]]; then
    fail "report differs; expected then seen:"
    printf '%s' "$prefix${digits:-????????}$suffix" | show
    show <<<"$seen"
    return
  fi
  if ((16#$digits < 0x1000 || 16#$digits >= IMAGE_SIZE)); then
    fail "location $digits lies outside the image (size $IMAGE_SIZE)"
  fi
  SITE[$CASE/$MODE]=$digits
}

# $1: file or pipe; standard input comes from $WORK/in.
run_program() {
  if [[ $1 == file ]]; then
    timeout "$RUN_TIMEOUT" "$RUNNER" "$EXE" <"$WORK/in" >"$WORK/out" 2>"$WORK/err"
    RC=$?
  else
    cat "$WORK/in" | timeout "$RUN_TIMEOUT" "$RUNNER" "$EXE" 2>"$WORK/err" | cat >"$WORK/out"
    RC=${PIPESTATUS[1]}
  fi
}

# ---- The cases -----------------------------------------------------------------

# The table the Linux tests run too; its header describes the columns. Fields are
# split on tabs one by one: read with IFS set to a tab would merge the two tabs
# around an empty field (no input, no report) into one.
CASES_FILE=${WCIECIE_DIALOGUE_CASES:-$(dirname "$0")/../data/dialogue_cases.tsv}
# The escapes both sides decode alike; printf %b alone would accept more.
ESCAPED='^([^\]|\\[nrt\\]|\\x[0-9A-Fa-f]{2})*$'
CASE_NAMES=()

# The first run in a new wine prefix sets the prefix up and may talk about it.
"$RUNNER" cmd /c exit >/dev/null 2>&1 </dev/null

LINE=0
while IFS= read -r -u "$cases" row || [[ -n $row ]]; do
  LINE=$((LINE + 1))
  [[ -z $row || $row == '#'* ]] && continue
  fields=()
  rest=$row
  while [[ $rest == *$'\t'* ]]; do
    fields+=("${rest%%$'\t'*}")
    rest=${rest#*$'\t'}
  done
  fields+=("$rest")
  CASE="line $LINE" MODE=table
  if ((${#fields[@]} != 5)); then
    fail "${#fields[@]} fields, not 5"
    continue
  fi
  CASE=${fields[0]}
  input=${fields[1]} output=${fields[2]} code=${fields[3]} error=${fields[4]}
  if ! [[ $input =~ $ESCAPED && $output =~ $ESCAPED && $error =~ $ESCAPED ]]; then
    fail "a field has an escape other than \\n \\r \\t \\\\ \\xHH"
    continue
  fi
  CASE_NAMES+=("$CASE")
  printf '%b' "$input" >"$WORK/in"
  printf '%b' "$output" >"$WORK/expected"
  # printf -v keeps the report's final line ends, which a command substitution drops.
  printf -v error '%b' "$error"
  for MODE in file pipe; do
    run_program "$MODE"
    [[ $RC == "$code" ]] || fail "exit code $RC, expected $code"
    check_output "$WORK/expected"
    check_error "$error"
  done
done {cases}<"$CASES_FILE"
# A descriptor opened by name stays open after the loop.
[[ -n ${cases-} ]] && exec {cases}<&-
if ((${#CASE_NAMES[@]} == 0)); then
  CASE=$CASES_FILE MODE=table fail "no cases read"
fi

# Failure locations: one check site gives the same digits on every run, different
# sites give different ones (the checks after the first and the sixth entry; a
# store to double in the dialogue and an overflow inside the number reader). The
# cases are named in the table; one missing from it fails here rather than
# comparing nothing with nothing.
same_site() {
  [[ -n ${SITE[$1]-} && ${SITE[$1]-} == "${SITE[$2]-}" ]] ||
    { CASE="$1 / $2" MODE=sites fail "differ: ${SITE[$1]-none}, ${SITE[$2]-none}"; }
}
other_site() {
  [[ -n ${SITE[$1]-} && -n ${SITE[$2]-} && ${SITE[$1]} != "${SITE[$2]}" ]] ||
    { CASE="$1 / $2" MODE=sites fail "not two locations: ${SITE[$1]-none}, ${SITE[$2]-none}"; }
}
for c in empty-input invalid-entry-first invalid-entry-last angles-summing-to-zero; do
  same_site "$c/file" "$c/pipe"
done
other_site invalid-entry-first/file invalid-entry-last/file
other_site entry-beyond-double-range/file entry-beyond-extended-range/file

# Standard output a pipe whose reader is gone before the first write-out (step 10).
# The FIFO is opened for reading and writing, then for writing, and the first
# descriptor closed: a write end with no reader, without any race.
CASE=reader-gone MODE=pipe
printf '5000\n5000\n5300\n5400\n60\n55\n\n' >"$WORK/in"
mkfifo "$WORK/fifo"
exec {both}<>"$WORK/fifo"
exec {writer}>"$WORK/fifo"
exec {both}<&-
timeout "$RUN_TIMEOUT" "$RUNNER" "$EXE" <"$WORK/in" >&"$writer" 2>"$WORK/err"
RC=$?
exec {writer}>&-
[[ $RC == 1 ]] || fail "exit code $RC, expected 1"
# Windows answers a write into a pipe without reader with ERROR_NO_DATA (232);
# wine with ERROR_PIPE_NOT_CONNECTED (233). Either is the system's own code.
read_file seen "$WORK/err"
if [[ $seen == *"I/O error 232."* ]]; then
  report_pattern EInOutError "I/O error 232"
else
  report_pattern EInOutError "I/O error 233"
fi
check_error "$REPORT"

# A module name outside 7-bit ASCII reaches the error stream in the console's OEM
# code page: e-acute, 0xE9 in the ANSI code page 1252, is 0x82 in OEM code page 437
# (the pair wine chooses for a UTF-8 locale).
CASE=non-ascii-module-name MODE=file
cp "$EXE" "$WORK/wciecie_é.exe"
printf 'abc\n' >"$WORK/in"
LC_ALL=C.UTF-8 timeout "$RUN_TIMEOUT" "$RUNNER" "$WORK/wciecie_é.exe" <"$WORK/in" >"$WORK/out" 2>"$WORK/err"
RC=$?
[[ $RC == 1 ]] || fail "exit code $RC, expected 1"
report_pattern EInOutError "Invalid numeric input"
MODULE=$'wciecie_\x82.exe' check_error "$REPORT"

TOTAL=$((${#CASE_NAMES[@]} * 2 + 2))

# ---- Processor faults ------------------------------------------------------------

# mode | class | message; {SITE} and {TOUCHED} stand for the addresses the program
# announces before it faults (16 hexadecimal digits each, as on x86-64).
FAULTS=(
  "read-null|EAccessViolation|Access violation at address {SITE} in module '{MODULE}'. Read of address {TOUCHED}"
  "write-code|EAccessViolation|Access violation at address {SITE} in module '{MODULE}'. Write of address {TOUCHED}"
  "divide-by-zero|EDivByZero|Division by zero"
  "halt|EPrivilege|Privileged instruction"
  # An illegal instruction has no row of its own in the trap table.
  "undefined-instruction|EExternalException|External exception C000001D"
  "stack-overflow|EStackOverflow|Stack overflow"
)

run_faults() {
  local program=$1 mode class message site offset touched seen
  EXE=$program MODULE=$(basename "$program") IMAGE_SIZE=$(image_size "$program")
  MODE=fault
  for row in "${FAULTS[@]}"; do
    IFS='|' read -r CASE class message <<<"$row"
    timeout "$RUN_TIMEOUT" "$RUNNER" "$EXE" "$CASE" </dev/null >"$WORK/out" 2>"$WORK/err"
    RC=$?
    TOTAL=$((TOTAL + 1))
    [[ $RC == 1 ]] || fail "exit code $RC, expected 1"
    read -r site offset touched <"$WORK/out"
    message=${message//"{SITE}"/$site}
    message=${message//"{TOUCHED}"/$touched}
    report_pattern "$class" "$message"
    check_error "$REPORT"
    # Where the program announced the faulting instruction, the report names it.
    if [[ -n $offset && ${SITE[$CASE/$MODE]-} != "$offset" ]]; then
      fail "location ${SITE[$CASE/$MODE]-none}, the faulting instruction is at $offset"
    fi
  done
  # Output held when the fault comes is written out before the report.
  CASE=output-then-fault
  timeout "$RUN_TIMEOUT" "$RUNNER" "$EXE" "$CASE" </dev/null >"$WORK/out" 2>&1
  RC=$?
  TOTAL=$((TOTAL + 1))
  read_file seen "$WORK/out"
  [[ $RC == 1 && $seen == "Wspolrzedna X punktu A: Exception EAccessViolation in module $MODULE at "* &&
    $seen == *". Read of address 0000000000000000.$CRLF$CRLF" ]] ||
    { fail "exit code $RC, output and report:"; show <<<"$seen"; }
}
[[ $# -eq 2 ]] && run_faults "$(realpath "$2")"
if ((FAILURES > 0)); then
  echo "$FAILURES failed check(s) in $TOTAL runs under $RUNNER"
  exit 1
fi
echo "all $TOTAL runs under $RUNNER passed"
