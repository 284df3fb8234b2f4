"""--format dxf read back with a DXF reader: a POINT and its labelled TEXT for each
computed point, east as x and north as y, weak points on their own layer, failed
rows left out, and point numbers in the drawing's code page. The header's extents
hold every entity (so that CAD opens the drawing where its points are); a label is
set off up and to the right of its point, 2 mm high at the scale of --scale; with
--combined-list the known points the results use are on a layer of their own, with
their number and code."""
import os
import sys
import tempfile

from read_back_common import SKIP, arguments, check, plain_table, run

try:
    import ezdxf
    import ezdxf.bbox
except ImportError as error:
    print(f"skipped: the DXF reader ezdxf cannot be imported ({error})")
    sys.exit(SKIP)

exe, data = arguments()


def drawing(inputs, expect_exit, height=1.0):
    """The drawing read back, and its labels by text: the point each one names (its
    place and layer), checked to stand off that point as a label does."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "points.dxf")
        run(exe, data, "--format", "dxf", "-o", path, *inputs, expect_exit=expect_exit)
        doc = ezdxf.readfile(path)
    check(doc.dxfversion == "AC1009", f"version {doc.dxfversion}")
    auditor = doc.audit()
    check(not auditor.has_errors, f"audit: {[str(e) for e in auditor.errors]}")
    points = []
    texts = []
    for entity in doc.modelspace():
        kind = entity.dxftype()
        check(kind in ("POINT", "TEXT"), f"unexpected entity {kind}")
        if kind == "POINT":
            points.append((tuple(entity.dxf.location)[:2], entity.dxf.layer))
        else:
            texts.append((entity.dxf.text, tuple(entity.dxf.insert)[:2], entity.dxf.layer,
                          entity.dxf.height))
    # Each point's number half a text height up and to the right of it (clear of its
    # mark), a known point's code as far under that; the height that of the scale.
    labels = {}
    for text, (x, y), layer, text_height in texts:
        check(abs(text_height - height) < 1e-9, f"label {text!r}: height {text_height}")
        at = [place for place, on in points
              if on == layer and abs(x - place[0] - height / 2) < 1e-6
              and (abs(y - place[1] - height / 2) < 1e-6
                   or abs(y - place[1] + 1.5 * height) < 1e-6)]
        check(len(at) >= 1, f"label {text!r} at {(x, y)} on {layer}: stands off no POINT")
        if abs(y - at[0][1] - height / 2) < 1e-6:
            labels[text] = (at[0], layer)
    check(len(points) == len(labels), f"{len(points)} points, {len(labels)} number labels")
    check_extents(doc, points)
    return doc, labels


def check_extents(doc, points):
    """$EXTMIN and $EXTMAX hold every entity as the reader measures it (its own box
    of each label), and the points reach them: the extents are the drawing's."""
    low, high = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    box = ezdxf.bbox.extents(doc.modelspace())
    check(low[0] <= box.extmin.x and low[1] <= box.extmin.y, f"$EXTMIN {low}, drawn from {box.extmin}")
    check(high[0] >= box.extmax.x and high[1] >= box.extmax.y, f"$EXTMAX {high}, drawn to {box.extmax}")
    # Not much more than that: the drawing opens around its points, not the origin.
    size = max(box.size.x, box.size.y)
    for axis in (0, 1):
        check(box.extmin[axis] - low[axis] <= 0.1 * size + 5, f"$EXTMIN {low} far below {box.extmin}")
        check(high[axis] - box.extmax[axis] <= 0.1 * size + 5, f"$EXTMAX {high} far beyond {box.extmax}")
    xs = [place[0] for place, _ in points]
    ys = [place[1] for place, _ in points]
    check(low[0] == min(xs) and low[1] <= min(ys), f"$EXTMIN {low}: the westmost point is at {min(xs)}")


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

# A PL-2000 field book with the combined list, drawn for 1:1000: the known points the
# results use on KNOWN_POINTS with their numbers and codes (1004 and 1005 serve no
# point written), the new ones on POINTS and WEAK_POINTS, labels 2 m high.
doc, labels = drawing(["--combined-list", "--scale", "1000", "--points", "pl2000_points.txt",
                       "pl2000_rows.txt"], 1, height=2.0)
check({"KNOWN_POINTS"} <= {layer.dxf.name for layer in doc.layers}, "the layer of the known points")
layers = {nr: layer for nr, (_, layer) in labels.items()}
check(layers == {"1001": "KNOWN_POINTS", "1002": "KNOWN_POINTS", "1003": "KNOWN_POINTS",
                 "12": "POINTS", "P1": "POINTS", "007": "POINTS", "W": "WEAK_POINTS"},
      f"points by layer {layers}")
codes = sorted(entity.dxf.text for entity in doc.modelspace()
               if entity.dxftype() == "TEXT" and entity.dxf.text not in labels)
check(codes == ["osnowa", "s\u0142up"], f"codes {codes}: słup read back from the code page")
check(labels["1001"][0] == (7500000.0, 5800000.0), f"1001 at {labels['1001'][0]}")
low = doc.header["$EXTMIN"]
check(low[0] > 7e6 and low[1] > 5e6, f"$EXTMIN {low}: a PL-2000 drawing opens where its points are")
print("drawing read back: points, labels, layers, extents and axes as written")
