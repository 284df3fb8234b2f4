"""--decimal-comma: the CSV opens in a spreadsheet of the Polish locale as numbers in
columns. Read back with the ';' dialect, every figure parses with a comma as its
decimal point and equals the figure of the plain CSV. That CSV, and only that one,
starts with the UTF-8 byte order mark that a spreadsheet opening it by a double-click
needs to read it as UTF-8, whichever way the dialect was chosen.

--combined-list: in each of its dialects (list, CSV, the ';' CSV, TSV) the list of
known and new points is a point list: given back as --points it yields every point
it holds with its coordinates, h and code, and it holds the right points in the
order asked for."""
import csv
import io
import os
import re
import tempfile

from read_back_common import arguments, check, plain_table, run

DECIMAL_COMMA = re.compile(r"-?[0-9]+(,[0-9]+)?")
TEXT_COLUMNS = {"nr", "status"}

exe, data = arguments()
header, plain = plain_table(exe, data, "rows.txt")
# A blank-separated field book: the dialect comes from the option, not the input.
BOM = b"\xef\xbb\xbf"
written = run(exe, data, "--format", "csv", "--decimal-comma", "rows.txt")
check(written.startswith(BOM), f"no byte order mark: {written[:16]!r}")
# Read as a spreadsheet reads it: the mark says UTF-8 and is no part of the first name.
text = written.decode("utf-8-sig")
check(not text.startswith("\ufeff"), "two byte order marks")
for args in (("--format", "csv", "rows.txt"), ("--format", "tsv", "rows.txt"),
             ("--format", "tsv", "--decimal-comma", "rows.txt")):
    check(not run(exe, data, *args).startswith(BOM), f"{args}: a byte order mark")
# A semicolon field book chooses the spreadsheet's dialect without the option.
with tempfile.TemporaryDirectory() as folder:
    with open(os.path.join(data, "rows.txt"), encoding="utf-8") as book:
        lines = [";".join(line.split()) for line in book if not line.startswith("#")]
    with open(os.path.join(folder, "rows.csv"), "w", encoding="utf-8") as semicolons:
        semicolons.write("\n".join(lines) + "\n")
    from_semicolons = run(exe, folder, "--format", "csv", "rows.csv")
    check(from_semicolons == written, "semicolon input gave other bytes than --decimal-comma")
rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
check(rows[0] == header, f"header {rows[0]} is not the plain one {header}")
check(len(rows) == len(plain) + 1, f"{len(rows) - 1} rows, expected {len(plain)}")
figures = 0
for row in rows[1:]:
    check(len(row) == len(header), f"row {row}: {len(row)} fields, expected {len(header)}")
    expected = plain[row[0]]
    for name, field in zip(header, row):
        if name in TEXT_COLUMNS:
            check(field == expected[name], f"{row[0]} {name}: {field!r} != {expected[name]!r}")
            continue
        check((field == "") == (expected[name] == ""), f"{row[0]} {name}: {field!r}")
        if field == "":
            continue
        check(DECIMAL_COMMA.fullmatch(field) is not None, f"{row[0]} {name}: {field!r}")
        value = float(field.replace(",", "."))
        check(value == float(expected[name]), f"{row[0]} {name}: {value} != {expected[name]}")
        figures += 1
check(figures >= 20, f"only {figures} figures read")

# ---- The combined list of known and new points (a PL-2000 field book) ----
POINTS, ROWS = "pl2000_points.txt", "pl2000_rows.txt"


def table(text, delimiter):
    """A combined list's lines as dicts by its header's names."""
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    check(rows[0] == ["nr", "x", "y", "h", "code", "status"], f"header {rows[0]}")
    return [dict(zip(rows[0], row)) for row in rows[1:]]


def number(field):
    return None if field in ("", "-") else float(field.replace(",", "."))


# The plain CSV says what every dialect must hold.
combined = table(run(exe, data, "--format", "csv", "--combined-list", "--points", POINTS, ROWS)
                 .decode("utf-8"), ",")
numbers = [line["nr"] for line in combined]
# The known points the results use, in the list's order (1005 serves only the point
# that failed its check, 1004 nothing), then the new points in the rows' order; the
# failed ones (9, F1) left out.
check(numbers == ["1001", "1002", "1003", "12", "P1", "007", "W"], f"numbers {numbers}")
status = {line["nr"]: line["status"] for line in combined}
check(all(status[nr] == "known" for nr in numbers[:3]), f"status {status}")
check(status["12"] == "new" and status["W"].startswith("weak: "), f"status {status}")
expected = {line["nr"]: (number(line["x"]), number(line["y"]), number(line["h"]), line["code"])
            for line in combined}
check(expected["1001"][2:] == (150.25, "osnowa") and expected["1002"][2:] == (None, "s\u0142up"),
      f"h and code of the list {expected}")
check(expected["12"][2:] == (None, ""), f"a new point has no h and no code: {expected['12']}")
plain_csv_header, plain_csv = plain_table(exe, data, "--points", POINTS, ROWS)
for nr in ("12", "P1", "007", "W"):
    check(expected[nr][:2] == (float(plain_csv[nr]["x"]), float(plain_csv[nr]["y"])),
          f"{nr}: {expected[nr]} against the plain CSV {plain_csv[nr]}")

by_number = table(run(exe, data, "--format", "csv", "--combined-list", "--order", "number",
                      "--points", POINTS, ROWS).decode("utf-8"), ",")
check([line["nr"] for line in by_number] == ["007", "12", "1001", "1002", "1003", "P1", "W"],
      f"by number {[line['nr'] for line in by_number]}")
check(sorted(by_number, key=lambda line: line["nr"]) == sorted(combined, key=lambda line: line["nr"]),
      "--order number changes the order alone")

DIALECTS = {
    "list": ["--format", "list"],
    "csv": ["--format", "csv"],
    "csv --decimal-comma": ["--format", "csv", "--decimal-comma"],
    "tsv": ["--format", "tsv"],
}
with tempfile.TemporaryDirectory() as folder:
    # Every point of the list as station A and the next as B: each one is found, and
    # the combined list of that run lists all of them as known points, with the
    # coordinates, h and code they were written with.
    again = os.path.join(folder, "again.txt")
    with open(again, "w", encoding="utf-8") as book:
        for i, nr in enumerate(numbers):
            book.write(f"Q{i} {nr} {numbers[(i + 1) % len(numbers)]} 60 55\n")
    for dialect, options in DIALECTS.items():
        written = os.path.join(folder, "combined." + dialect.replace(" ", "_"))
        with open(written, "wb") as out:
            out.write(run(exe, data, *options, "--combined-list", "--points", POINTS, ROWS))
        text = run(exe, data, "--format", "csv", "--combined-list", "--points", written, again,
                   expect_exit=0).decode("utf-8")
        read = table(text, ",")
        known = {line["nr"]: (number(line["x"]), number(line["y"]), number(line["h"]), line["code"])
                 for line in read if line["status"] == "known"}
        check(list(known) == numbers, f"{dialect}: known points read back {list(known)}")
        for nr in numbers:
            check(known[nr] == expected[nr], f"{dialect}: {nr} read back as {known[nr]}, "
                                             f"written as {expected[nr]}")
        check(sum(line["status"] != "known" for line in read) == len(numbers),
              f"{dialect}: every row computed from the list read back")

print(f"{len(rows) - 1} rows, {figures} figures read with decimal commas")
print(f"combined list read back as --points in {len(DIALECTS)} dialects")
