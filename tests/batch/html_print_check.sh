#!/usr/bin/env bash
# The HTML report printed as a browser prints it: the worked example to PDF on A4 in
# its exact number of pages, in English and in Polish, with its head (the job's
# texts, the system by name, the version, the date) and every coordinate of its
# points and of the known points used, as the CSV gives them with the language's
# decimal mark, each figure aligned on its mark in its column, the same bytes in any
# time zone; then a run of many points over several pages, none of whose sections
# may begin on one page and end on the next.
# Usage: html_print_check.sh CHROMIUM PDFINFO PDFTOTEXT WCIECIE_BATCH EXAMPLES_DIR
set -euo pipefail
chromium=$1 pdfinfo=$2 pdftotext=$3
batch=$(realpath "$4") examples=$(realpath "$5")

# The worked example's pages (the head, settings, legend and the first point, then
# two points a page, then the known points and the overview) and A4 as pdfinfo
# writes the size of the page the browser lays out.
WORKED_PAGES=4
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

# --- The worked example, in both languages ---
# The head as an office fills it in; a text with markup in it, to be shown as text.
TITLE='Działka 12/3, obręb Zalesie'
CONTRACTOR='Biuro <Geo> & syn'
REGISTRATION='GK.6640.123.2026'
head=(--crs EPSG:2178 --title "$TITLE" --contractor "$CONTRACTOR" --registration "$REGISTRATION")
version=$(run_batch --version)
cp "$examples/points.txt" "$examples/fieldbook.txt" "$work/"
cd "$work"
run_batch --format csv --points points.txt fieldbook.txt 2>/dev/null | csv_points >worked.points || true
[[ $(wc -l <worked.points) == 4 ]] || fail "worked example: $(wc -l <worked.points) points in the CSV, not 4"
# The known points the rows use (104 is used by none), as the list gives them.
awk '$1 ~ /^10[123]$/ { print $1, $2, $3 }' points.txt >known.points

# A copy of a report with a script at its end that measures, as the browser lays the
# document out, where each figure's fraction (its mark and decimals) begins: in
# each column of each table every figure's mark must stand at the same place. It
# writes what it found into the document, which --dump-dom gives back.
measure_alignment() {  # HTML OUT
  sed 's#</body>#<script>\
const bad = []; let measured = 0;\
for (const table of document.querySelectorAll("table")) {\
  const columns = new Map();\
  for (const row of table.rows) [...row.cells].forEach((cell, i) => {\
    const fraction = cell.querySelector("span.fraction");\
    if (!fraction) return;\
    measured++;\
    if (!columns.has(i)) columns.set(i, []);\
    columns.get(i).push(fraction.getBoundingClientRect().left);\
  });\
  for (const [i, xs] of columns)\
    if (Math.max(...xs) - Math.min(...xs) > 0.5) bad.push(table.className + " column " + i + ": " + xs.join(" "));\
}\
document.body.insertAdjacentHTML("beforeend", "<pre id=alignment>measured " + measured + (bad.length ? " misaligned " + bad.join("; ") : " aligned") + "</pre>");\
</script></body>#' "$1" >"$1.measured.html"
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  HOME=$work timeout 180 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --dump-dom "file://$1.measured.html" 2>"$work/chromium.log" |
    sed -n 's#.*<pre id="alignment">\(.*\)</pre>.*#\1#p' >"$2"
}

for lang in en pl; do
  if [[ $lang == en ]]; then
    point_word=Point mark=. system='PL-2000 zone 7 (EPSG:2178)'
    reason='failed: unknown point: 109' summary='6 rows read, 4 points computed, 1 weak, 1 failed'
  else
    point_word=Punkt mark=, system='PL-2000 strefa 7 (EPSG:2178)'
    reason='nieudany: nieznany punkt: 109'
    summary='wiersze wczytane: 6, punkty obliczone: 4, słabe: 1, nieudane: 1'
  fi
  set +e
  SOURCE_DATE_EPOCH=1700000000 run_batch --lang $lang --format html -o worked-$lang.html "${head[@]}" \
    --points points.txt fieldbook.txt 2>/dev/null
  status=$?
  set -e
  [[ $status == 1 ]] || fail "worked example ($lang): exit code $status, not 1 (207 fails)"
  # The same bytes whatever the time zone: the date is SOURCE_DATE_EPOCH's, at +00:00.
  SOURCE_DATE_EPOCH=1700000000 TZ=IST-5:30 run_batch --lang $lang --format html "${head[@]}" \
    --points points.txt fieldbook.txt 2>/dev/null >worked-$lang.tz.html || true
  cmp -s worked-$lang.html worked-$lang.tz.html || fail "worked example ($lang): bytes differ in another time zone"
  print_pdf "$work/worked-$lang.html" worked-$lang.pdf || { fail "worked example ($lang): no PDF"; exit 1; }
  pages=$("$pdfinfo" worked-$lang.pdf | sed -n 's/^Pages: *//p')
  size=$("$pdfinfo" worked-$lang.pdf | sed -n 's/^Page size: *//p')
  [[ $pages == "$WORKED_PAGES" ]] || fail "worked example ($lang): $pages pages, not $WORKED_PAGES"
  [[ $size == "$A4_SIZE" ]] || fail "worked example ($lang): page size '$size', not '$A4_SIZE'"
  pdf_text worked-$lang.pdf 1 "$pages" >worked-$lang.txt
  # The head: each text a line of its own on the first page.
  pdf_text worked-$lang.pdf 1 1 >head-$lang.txt
  for text in "$TITLE" "$CONTRACTOR" "$REGISTRATION" "$system" "$version" "2023-11-14 22:13:20 +00:00"; do
    grep -qxF -- "$text" head-$lang.txt || fail "worked example ($lang): '$text' not in the head of the PDF"
  done
  # Every coordinate of the computed points and of the known points used, with the
  # language's decimal mark.
  while read -r nr x y; do
    for text in "$point_word $nr" "${x/./$mark}" "${y/./$mark}"; do
      grep -qxF -- "$text" worked-$lang.txt || fail "worked example ($lang): '$text' of point $nr not in the PDF's text"
    done
  done <worked.points
  while read -r nr x y; do
    for text in "$nr" "${x/./$mark}" "${y/./$mark}"; do
      grep -qxF -- "$text" worked-$lang.txt || fail "worked example ($lang): '$text' of known point $nr not in the PDF's text"
    done
  done <known.points
  grep -qF -- "$reason" worked-$lang.txt || fail "worked example ($lang): 207's reason not in the PDF"
  grep -qF -- "$summary" worked-$lang.txt || fail "worked example ($lang): the summary not in the PDF"
  measure_alignment "$work/worked-$lang.html" alignment-$lang.txt
  # The worked example has some 100 figures in its tables (98 today): none lost.
  read -r _ measured verdict _ <alignment-$lang.txt || true
  [[ $verdict == aligned && $measured -ge 90 ]] ||
    fail "worked example ($lang): figures not aligned on their marks: $(cat alignment-$lang.txt)"
done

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
echo "worked example: $pages pages of $size in both languages, figures aligned ($(cat alignment-en.txt); $(cat alignment-pl.txt)); many points: $many_pages pages, no section split"
