"""--decimal-comma: the CSV opens in a spreadsheet of the Polish locale as numbers in
columns. Read back with the ';' dialect, every figure parses with a comma as its
decimal point and equals the figure of the plain CSV. That CSV, and only that one,
starts with the UTF-8 byte order mark that a spreadsheet opening it by a double-click
needs to read it as UTF-8, whichever way the dialect was chosen."""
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
print(f"{len(rows) - 1} rows, {figures} figures read with decimal commas")
