#!/usr/bin/env bash
# The HTML report printed as a browser prints it: the worked example to PDF on A4 in
# its exact number of pages, with every point's coordinates as the CSV gives them;
# then a run of many points over several pages, none of whose sections may begin on
# one page and end on the next.
# Usage: html_print_check.sh CHROMIUM PDFINFO PDFTOTEXT WCIECIE_BATCH EXAMPLES_DIR
set -euo pipefail
chromium=$1 pdfinfo=$2 pdftotext=$3
batch=$(realpath "$4") examples=$(realpath "$5")

# The worked example's pages (overview, then two points a page) and A4 as pdfinfo
# writes the size of the page the browser lays out.
WORKED_PAGES=3
A4_SIZE='594.96 x 841.92 pts (A4)'

# A cross build's program runs under the emulator the test names (words separated by
# blanks); a native one directly.
read -ra emulator <<<"${WCIECIE_TEST_EMULATOR:-}"
run_batch() {
  "${emulator[@]}" "$batch" "$@"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

print_pdf() {  # HTML PDF
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  HOME=$work timeout 180 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --no-pdf-header-footer --print-to-pdf="$2" "file://$1" \
    >"$work/chromium.log" 2>&1 || { cat "$work/chromium.log"; return 1; }
  [[ -s $2 ]] || { cat "$work/chromium.log"; return 1; }
}

# The text of a PDF's pages N to M, without the form feeds that start pages.
pdf_text() {  # PDF N M
  "$pdftotext" -f "$2" -l "$3" "$1" - | tr -d '\f'
}

# "nr x y" of every computed point of a CSV on standard input.
csv_points() {
  awk -F, 'NR > 1 && $2 != "" { print $1, $2, $3 }'
}

# --- The worked example ---
cp "$examples/points.txt" "$examples/fieldbook.txt" "$work/"
cd "$work"
set +e
SOURCE_DATE_EPOCH=1700000000 run_batch --format html -o worked.html --points points.txt fieldbook.txt 2>/dev/null
status=$?
set -e
[[ $status == 1 ]] || fail "worked example: exit code $status, not 1 (207 fails)"
run_batch --format csv --points points.txt fieldbook.txt 2>/dev/null | csv_points >worked.points || true
[[ $(wc -l <worked.points) == 4 ]] || fail "worked example: $(wc -l <worked.points) points in the CSV, not 4"
print_pdf "$work/worked.html" worked.pdf || { fail "worked example: no PDF"; exit 1; }
pages=$("$pdfinfo" worked.pdf | sed -n 's/^Pages: *//p')
size=$("$pdfinfo" worked.pdf | sed -n 's/^Page size: *//p')
[[ $pages == "$WORKED_PAGES" ]] || fail "worked example: $pages pages, not $WORKED_PAGES"
[[ $size == "$A4_SIZE" ]] || fail "worked example: page size '$size', not '$A4_SIZE'"
pdf_text worked.pdf 1 "$pages" >worked.txt
while read -r nr x y; do
  for text in "Point $nr" "$x" "$y"; do
    grep -qxF -- "$text" worked.txt || fail "worked example: '$text' of point $nr not in the PDF's text"
  done
done <worked.points
grep -qF 'failed: unknown point: 109' worked.txt || fail "worked example: 207's reason not in the PDF"
grep -qF '6 rows read, 4 points computed, 1 weak, 1 failed' worked.txt ||
  fail "worked example: the summary not in the PDF"

# --- Many points over several pages ---
# Each point's alpha is its own, so that "alpha = ..." (the sketch, at the end of
# the section) and the row's alpha (its table, at the start) find its page.
points=12
for ((i = 1; i <= points; i++)); do
  printf 'Q%d 5000 5000 5300 5400 %d.%04d 55.0000 10 10\n' "$i" $((40 + 3 * i)) $((1000 + 37 * i))
done >many.txt
SOURCE_DATE_EPOCH=1700000000 run_batch --format html -o many.html many.txt 2>/dev/null ||
  fail "many points: exit code $?"
run_batch --format csv many.txt 2>/dev/null | csv_points >many.points
print_pdf "$work/many.html" many.pdf || { fail "many points: no PDF"; exit 1; }
many_pages=$("$pdfinfo" many.pdf | sed -n 's/^Pages: *//p')
((many_pages >= 3)) || fail "many points: only $many_pages pages; the check needs a few"
for ((p = 1; p <= many_pages; p++)); do pdf_text many.pdf "$p" "$p" >"page$p.txt"; done

# The pages holding a line exactly as given (with -x), or a line holding it.
pages_with() {  # TEXT [-x]
  local p found=()
  for ((p = 1; p <= many_pages; p++)); do
    grep -qF ${2:-} -- "$1" "page$p.txt" && found+=("$p")
  done
  echo "${found[*]}"
}
i=0
while read -r nr x y; do
  i=$((i + 1))
  alpha=$(printf '%d.%04d' $((40 + 3 * i)) $((1000 + 37 * i)))
  heading=$(pages_with "Point $nr" -x)
  [[ $heading =~ ^[0-9]+$ ]] || { fail "many points: 'Point $nr' on pages '$heading'"; continue; }
  # Its table's coordinates and alpha, and the sketch's alpha below them (the sketch's
  # label may share its line with a station's).
  for text in "$x" "$y" "$alpha"; do
    on=$(pages_with "$text" -x)
    [[ $on == "$heading" ]] || fail "many points: $nr begins on page $heading, its '$text' is on '$on'"
  done
  on=$(pages_with "α = $alpha")
  [[ $on == "$heading" ]] || fail "many points: $nr begins on page $heading, its sketch on '$on'"
done <many.points
[[ $i == "$points" ]] || fail "many points: $i points in the CSV, not $points"

((failures == 0)) || exit 1
echo "worked example: $pages pages of $size; many points: $many_pages pages, no section split"
