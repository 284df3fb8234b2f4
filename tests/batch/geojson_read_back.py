"""--format geojson read back with a JSON parser: a FeatureCollection whose points are
[Y, X], the figures as properties named as the CSV columns, a failed row without
geometry, the coordinate reference system only as stated, and point numbers as
JSON strings even when they are no UTF-8. With --combined-list the known points the
results use are features too, marked as such, with their h and code."""
import json

from read_back_common import arguments, check, plain_table, run

exe, data = arguments()


def no_constant(name):
    raise ValueError(f"{name} is no JSON number")


def collection(*args, expect_exit=1):
    text = run(exe, data, "--format", "geojson", *args, expect_exit=expect_exit)
    return json.loads(text.decode("utf-8"), parse_constant=no_constant)


header, plain = plain_table(exe, data, "rows.txt")
doc = collection("rows.txt")
check(doc["type"] == "FeatureCollection", "a FeatureCollection")
check("crs" not in doc, "no coordinate reference system unless stated")
features = {f["properties"]["nr"]: f for f in doc["features"]}
check(list(features) == list(plain), f"features {list(features)}, rows {list(plain)}")
for nr, feature in features.items():
    check(feature["type"] == "Feature", f"{nr}: a Feature")
    properties = feature["properties"]
    check(list(properties) == header, f"{nr}: properties {list(properties)}")
    for name in header:
        value, expected = properties[name], plain[nr][name]
        if expected == "":
            check(value is None, f"{nr} {name}: {value!r}, expected null")
        elif name in ("nr", "status"):
            check(value == expected, f"{nr} {name}: {value!r}")
        else:
            check(isinstance(value, float) and value == float(expected), f"{nr} {name}: {value!r}")
    if properties["status"].startswith("failed"):
        check(feature["geometry"] is None, f"{nr}: a failed row has null geometry")
        continue
    geometry = feature["geometry"]
    check(geometry["type"] == "Point", f"{nr}: a Point")
    east, north = float(plain[nr]["y"]), float(plain[nr]["x"])
    check(geometry["coordinates"] == [east, north], f"{nr}: {geometry['coordinates']}")
check(features["F"]["geometry"] is None, "the failed row F is there, without geometry")
north_of = features["N"]["geometry"]["coordinates"][1] > features["S"]["geometry"]["coordinates"][1]
check(north_of, "N lies north of S: its second coordinate is the larger")

stated = collection("--crs", "EPSG:2180", "rows.txt")
check(stated["crs"] == {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::2180"}},
      f"crs {stated.get('crs')}")
check(stated["features"] == doc["features"], "--crs changes nothing but the crs member")

numbers = [f["properties"]["nr"] for f in collection("bytes.txt", expect_exit=0)["features"]]
check(numbers == ["\u017b1", "P%%c\x01", "x\u03a9", "^J"], f"numbers {numbers!r}")
# The strings a JSON string must escape, read back as the bytes they came from: a
# backslash, control bytes and a quote in point numbers, and a failed row's reason
# quoting a byte of no character as \xNN (a backslash of its own). A figure that
# could not be formed (stations near the double range) is null, never a constant.
strings = {f["properties"]["nr"]: f for f in collection("strings.txt")["features"]}
# (The line with the byte fails before it is split: it has no number of its own.)
check(list(strings) == ["back\\slash", "ctrl\x01\x1fbyte", '"quoted"', "", "BIG"],
      f"numbers {list(strings)!r}")
reason = strings[""]["properties"]["status"]
check(reason.startswith("failed: ") and "\\x98" in reason, f"reason {reason!r}")
check(strings[""]["geometry"] is None, "the failed row has no geometry")
big = strings["BIG"]["properties"]
check(big["status"] == "ok" and big["x"] == 1e300, f"BIG {big!r}")
for name in ("mx_mm", "my_mm", "mp_mm", "a_mm", "b_mm", "theta_gon"):
    check(big[name] is None, f"BIG {name}: {big[name]!r}, expected null")
check(strings["back\\slash"]["properties"]["mx_mm"] == 6.6, "the figures of a named point")
# A PL-2000 field book with the combined list: the known points the results use (not
# 1004 or 1005, which serve no point written) after the new ones, status "known",
# with h and code from their list; every feature has h and code, null where none.
combined = collection("--combined-list", "--crs", "EPSG:2178", "--points", "pl2000_points.txt",
                      "pl2000_rows.txt")
kinds = {f["properties"]["nr"]: f["properties"]["status"] for f in combined["features"]}
known = [nr for nr, status in kinds.items() if status == "known"]
check(known == ["1001", "1002", "1003"], f"known points {known}")
check(all(status != "known" for nr, status in kinds.items() if nr not in known),
      f"only the known points are marked known: {kinds}")
for feature in combined["features"]:
    properties = feature["properties"]
    check(list(properties) == header + ["h", "code"], f"{properties['nr']}: {list(properties)}")
    if properties["status"] != "known":
        check(properties["h"] is None and properties["code"] is None, f"{properties}")
marked = {f["properties"]["nr"]: f for f in combined["features"] if f["properties"]["status"] == "known"}
check(marked["1001"]["geometry"]["coordinates"] == [7500000.0, 5800000.0],
      f"1001 at {marked['1001']['geometry']}")
check((marked["1001"]["properties"]["h"], marked["1001"]["properties"]["code"]) == (150.25, "osnowa"),
      f"1001: {marked['1001']['properties']}")
check((marked["1002"]["properties"]["h"], marked["1002"]["properties"]["code"]) == (None, "s\u0142up"),
      f"1002: {marked['1002']['properties']}")
check((marked["1003"]["properties"]["h"], marked["1003"]["properties"]["code"]) == (148.7, None),
      f"1003: {marked['1003']['properties']}")
without = collection("--crs", "EPSG:2178", "--points", "pl2000_points.txt", "pl2000_rows.txt")
check(all(f["properties"]["status"] != "known" and "h" not in f["properties"]
          for f in without["features"]), "without --combined-list no known point and no h")
print(f"{len(features)} features read back")
