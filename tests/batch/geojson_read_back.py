"""--format geojson read back with a JSON parser: a FeatureCollection whose points are
[Y, X], the figures as properties named as the CSV columns, a failed row without
geometry, the coordinate reference system only as stated, and point numbers as
JSON strings even when they are no UTF-8."""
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
print(f"{len(features)} features read back")
