"""Reads the sample sketches with Python's own XML parser: each must parse, be an SVG
root, and give back the new point's number exactly as it was given (every data-nr
and text that names it decoded to the same characters)."""
import os
import pathlib
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def check(svg_path, nr):
    root = ET.parse(svg_path).getroot()
    if root.tag != SVG + "svg":
        return f"root is {root.tag}"
    numbers = {e.get("data-nr") for e in root.iter() if e.get("data-nr") is not None}
    if nr not in numbers:
        return f"no element has data-nr {nr!r}; found {sorted(numbers)!r}"
    labels = [e.text for e in root.iter(SVG + "text") if e.get("data-nr") == nr]
    if not any(text is not None and nr in text for text in labels):
        return f"no text shows {nr!r}: {labels!r}"
    for e in root.iter():
        if e.get("class") is None and e.tag != SVG + "style":
            return f"{e.tag} without class"
    return None


def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        # A cross build runs the writer under the emulator that the build names.
        emulator = os.environ.get("WCIECIE_TEST_EMULATOR", "").split()
        subprocess.run(emulator + [writer, folder], check=True)
        failures = 0
        samples = sorted(pathlib.Path(folder).glob("*.svg"))
        for svg_path in samples:
            nr = svg_path.with_suffix(".nr").read_bytes().decode("utf-8")
            problem = check(svg_path, nr)
            if problem:
                failures += 1
                print(f"{svg_path.name}: {problem}")
        print(f"{len(samples) - failures} passed, {failures} failed")
        return 1 if failures or not samples else 0


if __name__ == "__main__":
    sys.exit(main())
