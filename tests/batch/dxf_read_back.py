"""--format dxf read back with a DXF reader: a POINT and its labelled TEXT for each
computed point, east as x and north as y, weak points on their own layer, failed
rows left out, and point numbers in the drawing's code page."""
import os
import sys
import tempfile

from read_back_common import SKIP, arguments, check, plain_table, run

try:
    import ezdxf
except ImportError as error:
    print(f"skipped: the DXF reader ezdxf cannot be imported ({error})")
    sys.exit(SKIP)

exe, data = arguments()


def drawing(inputs, expect_exit):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "points.dxf")
        run(exe, data, "--format", "dxf", "-o", path, *inputs, expect_exit=expect_exit)
        doc = ezdxf.readfile(path)
    check(doc.dxfversion == "AC1009", f"version {doc.dxfversion}")
    auditor = doc.audit()
    check(not auditor.has_errors, f"audit: {[str(e) for e in auditor.errors]}")
    points = []
    labels = {}
    for entity in doc.modelspace():
        kind = entity.dxftype()
        check(kind in ("POINT", "TEXT"), f"unexpected entity {kind}")
        if kind == "POINT":
            place = tuple(entity.dxf.location)[:2]
            points.append((place, entity.dxf.layer))
        else:
            labels[entity.dxf.text] = (tuple(entity.dxf.insert)[:2], entity.dxf.layer)
    check(len(points) == len(labels), f"{len(points)} points, {len(labels)} labels")
    for label, (place, layer) in labels.items():
        check((place, layer) in points, f"label {label!r}: no POINT at {place} on {layer}")
    return doc, labels


doc, labels = drawing(["rows.txt"], 1)
check({"POINTS", "WEAK_POINTS"} <= {layer.dxf.name for layer in doc.layers}, "layers")
header, plain = plain_table(exe, data, "rows.txt")
check(set(labels) == {"S", "N", "W"}, f"labels {sorted(labels)}: the failed row F is left out")
for nr, (place, layer) in labels.items():
    east, north = float(plain[nr]["y"]), float(plain[nr]["x"])
    check(place == (east, north), f"{nr}: at {place}, expected (Y, X) = ({east}, {north})")
    weak = plain[nr]["status"] != "ok"
    check(layer == ("WEAK_POINTS" if weak else "POINTS"), f"{nr} on {layer}")
check(labels["N"][0][1] > labels["S"][0][1], "N lies north of S: its y is the larger")

# Point numbers: a Polish letter in the code page; '%' as the format's "%%%" (so that
# "%%c" is no diameter sign) and '^' as "^ " (so that "^J" is no line feed); a control
# byte as '?'; a character the code page lacks as the format's \U+XXXX, which the
# reader's own decoding turns back into the character.
try:
    from ezdxf.lldxf.encoding import decode_dxf_unicode
except ImportError:
    from ezdxf.tools.text import decode_dxf_unicode
_, labels = drawing(["bytes.txt"], 0)
check(set(labels) == {"\u017b1", "P%%%%%%c?", "x\\U+03A9", "^ J"}, f"labels {sorted(labels)}")
decoded = {decode_dxf_unicode(label) for label in labels}
check("x\u03a9" in decoded, f"labels as the reader decodes them {sorted(decoded)}")
print("drawing read back: points, labels, layers and axes as written")
