"""The sketches of the HTML report as a browser lays them out for print: every text's
box and every point mark's box measured by Chromium (getBBox), in the report and in
a page that holds the sketches without the report's style sheet (as the browser page
shows them). In each sketch no text may overlap another or a mark, no text may be
stroked, and in the report the smallest text must print at least 2 mm high at the
size the report gives the sketch (its printed width in mm over its viewBox).

Run on the worked example and on a crowded field book of this script's own (a
cluster of points from a few stations, a point with three bases, a weak one, a
failed check, a failed row), in PL-2000 coordinates.

Usage: html_sketch_boxes_check.py CHROMIUM WCIECIE_BATCH EXAMPLES_DIR

The report has no print-only rules and sizes its sketches in mm, so the layout a
screen gives it is the one its print gets.
"""
import html
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

SMALLEST_MM = 2.0
# Boxes that merely touch, or meet by rounding, do not overlap.
SLACK = 0.01

MEASURE = """
<script>
(() => {
  const box = (b) => ({x: b.x, y: b.y, w: b.width, h: b.height});
  const out = [];
  for (const svg of document.querySelectorAll('svg')) {
    const view = svg.viewBox.baseVal;
    const section = svg.closest('section');
    const sketch = {
      kind: svg.getAttribute('class'),
      nr: section ? (section.dataset.nr || section.className) : '',
      mmPerUnit: svg.getBoundingClientRect().width * 25.4 / 96 / view.width,
      view: [view.width, view.height],
      texts: [],
      marks: [],
    };
    for (const text of svg.querySelectorAll('text')) {
      const style = getComputedStyle(text);
      const lines = text.querySelectorAll('tspan');
      for (const line of lines.length ? lines : [text]) {
        sketch.texts.push(Object.assign(box(line.getBBox()), {
          text: line.textContent,
          stroke: style.stroke,
          size: parseFloat(style.fontSize),
        }));
      }
    }
    for (const mark of svg.querySelectorAll('.point, .determination')) {
      if (mark.tagName === 'text') continue;
      sketch.marks.push(Object.assign(box(mark.getBBox()), {nr: mark.dataset.nr || ''}));
    }
    out.push(sketch);
  }
  const pre = document.createElement('pre');
  pre.id = 'measured';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>
"""


def overlap(a, b):
    return (a["x"] + SLACK < b["x"] + b["w"] and b["x"] + SLACK < a["x"] + a["w"]
            and a["y"] + SLACK < b["y"] + b["h"] and b["y"] + SLACK < a["y"] + a["h"])


def measure(chromium, work, name, document):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(document.replace("</body>", MEASURE + "</body>", 1))
    profile = tempfile.mkdtemp(dir=work)
    result = subprocess.run(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + profile, "--dump-dom", "file://" + path],
        capture_output=True, timeout=180, env=dict(os.environ, HOME=work))
    found = re.search(r'<pre id="measured">(.*?)</pre>', result.stdout.decode("utf-8"), re.S)
    if not found:
        raise RuntimeError(f"{name}: no measurement from Chromium: {result.stderr[-2000:]!r}")
    return json.loads(html.unescape(found.group(1)))


def check(sketches, where, printed):
    problems = []
    smallest = math.inf
    for s in sketches:
        label = f"{where}, {s['kind']} {s['nr']}"
        for i, t in enumerate(s["texts"]):
            if t["stroke"] != "none":
                problems.append(f"{label}: '{t['text']}' stroked ({t['stroke']})")
            if printed:
                smallest = min(smallest, t["size"] * s["mmPerUnit"])
            if (t["x"] < -SLACK or t["y"] < -SLACK or t["x"] + t["w"] > s["view"][0] + SLACK
                    or t["y"] + t["h"] > s["view"][1] + SLACK):
                problems.append(f"{label}: '{t['text']}' runs off the drawing")
            for u in s["texts"][i + 1:]:
                if overlap(t, u):
                    problems.append(f"{label}: '{t['text']}' overlaps '{u['text']}'")
            for m in s["marks"]:
                if overlap(t, m):
                    problems.append(f"{label}: '{t['text']}' over the mark of {m['nr']}")
        if printed and s["texts"] and not s["marks"]:
            problems.append(f"{label}: no marks measured")
    if printed and smallest < SMALLEST_MM:
        problems.append(f"{where}: the smallest text prints {smallest:.2f} mm high")
    return problems, smallest


def sketches_alone(report):
    """The report's svgs in a page of their own, without the report's style sheet."""
    svgs = re.findall(r"<svg .*?</svg>", report, re.S)
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>"
            "body { font-family: system-ui, sans-serif; color: #1b1b1b; }"
            " svg { max-width: 100%; height: auto; }</style></head><body>\n"
            + "\n".join(f"<div>{svg}</div>" for svg in svgs) + "\n</body></html>\n"), len(svgs)


def azimuth(dx, dy):
    """The bearing from +X towards +Y in grads, 0 to 400."""
    return math.degrees(math.atan2(dy, dx)) / 0.9 % 400


def crowded(folder):
    """A PL-2000 field book of many points close together, by number."""
    x0, y0 = 5800000.0, 7500000.0
    known = {
        "1001": (x0 + 400, y0 - 300), "1002": (x0 + 450, y0 + 350), "1003": (x0 - 420, y0 + 380),
        "1004": (x0 - 380, y0 - 360), "1005": (x0 + 20, y0 - 520),
    }
    with open(os.path.join(folder, "known.txt"), "w") as f:
        for nr, (x, y) in known.items():
            f.write(f"{nr} {x:.3f} {y:.3f}\n")

    def row(nr, a, b, x, y, alpha_shift=0.0):
        (xa, ya), (xb, yb) = known[a], known[b]
        alpha = (azimuth(x - xa, y - ya) - azimuth(xb - xa, yb - ya)) % 400
        beta = (azimuth(xa - xb, ya - yb) - azimuth(x - xb, y - yb)) % 400
        return f"{nr} {a} {b} {alpha + alpha_shift:.4f} {beta:.4f} 10 10\n"

    rows = []
    bases = [("1001", "1002"), ("1002", "1003"), ("1003", "1004"), ("1004", "1001")]
    # Thirty points within some 60 m: many rays, labels with little room.
    for i in range(30):
        x, y = x0 + 12 * (i % 6) - 30, y0 + 11 * (i // 6) - 25
        a, b = bases[i % 4]
        rows.append(row(f"{2001 + i}", a, b, x, y))
    # One point from three bases, near the cluster.
    for a, b in bases[:3]:
        rows.append(row("3001", a, b, x0 + 40, y0 + 45))
    # A narrow angle at P: weak.
    rows.append(row("3002", "1001", "1005", x0 + 200, y0 - 3000))
    # A check that fails: the second base's alpha off by a few grads.
    rows.append(row("3003", "1002", "1003", x0 - 60, y0 + 50))
    rows.append(row("3003", "1003", "1004", x0 - 60, y0 + 50, alpha_shift=0.05))
    # A row whose station is unknown.
    rows.append("3004 1001 9999 50.0000 50.0000\n")
    with open(os.path.join(folder, "crowded.txt"), "w") as f:
        f.writelines(rows)
    return ["--points", "known.txt", "crowded.txt"]


def main():
    chromium, batch, examples = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
    emulator = os.environ.get("WCIECIE_TEST_EMULATOR", "").split()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name in ("points.txt", "fieldbook.txt"):
            shutil.copy(os.path.join(examples, name), work)
        runs = {
            "worked example": ["--points", "points.txt", "fieldbook.txt"],
            "crowded field book": crowded(work),
        }
        for where, args in runs.items():
            run = subprocess.run(emulator + [batch, "--format", "html"] + args, cwd=work,
                                 capture_output=True,
                                 env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))
            if run.returncode not in (0, 1) or b"</html>" not in run.stdout:
                failures.append(f"{where}: exit {run.returncode}: {run.stderr[-500:]!r}")
                continue
            report = run.stdout.decode("utf-8")
            sketches = measure(chromium, work, "report.html", report)
            problems, smallest = check(sketches, where, printed=True)
            texts = sum(len(s["texts"]) for s in sketches)
            alone, count = sketches_alone(report)
            if count != len(sketches) or count < 2:
                problems.append(f"{where}: {count} sketches alone, {len(sketches)} in the report")
            shown = measure(chromium, work, "alone.html", alone)
            more, _ = check(shown, where + " without the report's style", printed=False)
            problems += more
            # Without the report's sheet the sketch keeps its own sizes.
            for a, b in zip(sketches, shown):
                if sorted(t["size"] for t in a["texts"]) != sorted(t["size"] for t in b["texts"]):
                    problems.append(f"{where}: {a['kind']} {a['nr']}: text sizes differ alone")
            failures += problems
            print(f"{where}: {len(sketches)} sketches, {texts} texts measured, smallest "
                  f"{smallest:.2f} mm, {len(problems)} problems")
            if where == "crowded field book" and "report-overview-unlabelled" not in report:
                print("crowded field book: every overview label found room")
    for problem in failures:
        print("FAIL:", problem)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
