"""--decimal-comma: the CSV opens in a spreadsheet of the Polish locale as numbers in
columns. Read back with the ';' dialect, every figure parses with a comma as its
decimal point and equals the figure of the plain CSV."""
import csv
import io
import re

from read_back_common import arguments, check, plain_table, run

DECIMAL_COMMA = re.compile(r"-?[0-9]+(,[0-9]+)?")
TEXT_COLUMNS = {"nr", "status"}

exe, data = arguments()
header, plain = plain_table(exe, data, "rows.txt")
# A blank-separated field book: the dialect comes from the option, not the input.
text = run(exe, data, "--format", "csv", "--decimal-comma", "rows.txt").decode("utf-8")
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
