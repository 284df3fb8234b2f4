#!/usr/bin/env python3
"""The project's house rules, read from the includes of its sources.

Every folder of the programs may include only the folders below it:

    app/ (the dialogue and wciecie-batch)
      -> sketch/, console/, geodesy/ -> numerics/ -> failures/

and inside wciecie-batch the rooms depend one way too:

    the program (app/batch/*.cpp) -> io/ -> forms/, system/ -> core/

A unit (a header and its source of one name) must not reach itself again through
the includes of the units it uses: no cycle among the files of a folder or across
folders. Usage: check_layout.py ROOT (exits 1 and names every broken rule), or
check_layout.py --self-test.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# What each place may include besides itself (and the standard and system headers).
ALLOWED = {
    "failures": set(),
    "numerics": {"failures"},
    "geodesy": {"numerics", "failures"},
    "console": {"numerics", "failures"},
    "sketch": {"geodesy", "numerics", "failures"},
    "app/batch/core": {"geodesy", "numerics", "failures"},
    "app/batch/forms": {"app/batch/core", "sketch", "geodesy", "numerics", "failures"},
    "app/batch/system": {"app/batch/core", "console", "numerics", "failures"},
    "app/batch/io": {"app/batch/core", "app/batch/forms", "app/batch/system", "console",
                     "geodesy", "numerics", "failures"},
    "app/batch": {"app/batch/core", "app/batch/forms", "app/batch/system", "app/batch/io",
                  "console", "geodesy", "numerics", "failures"},
    "app": {"console", "geodesy", "numerics", "failures"},
}
SOURCES = ("failures", "numerics", "geodesy", "console", "sketch", "app")


def place_of(path: str) -> str | None:
    """The place of a file (relative to the root) in ALLOWED, the deepest that holds it."""
    best = None
    for place in ALLOWED:
        if path.startswith(place + "/") and (best is None or len(place) > len(best)):
            best = place
    return best


def unit_of(path: str) -> str:
    """A header and its source are one unit; so is a unit's NAME_detail.h, the part
    of its implementation that its tests may see."""
    unit = path.rsplit(".", 1)[0]
    return unit[: -len("_detail")] if unit.endswith("_detail") else unit


def problems_of(root: Path) -> tuple[list[str], int]:
    files = [p for top in SOURCES for p in (root / top).rglob("*")
             if p.suffix in (".h", ".cpp") and p.is_file()]
    problems = []
    # The graph of units: "dir/name" -> units it includes.
    graph: dict[str, set[str]] = {}
    for path in files:
        rel = path.relative_to(root).as_posix()
        place = place_of(rel)
        if place is None:
            problems.append(f"{rel}: in no place of the layout")
            continue
        unit = unit_of(rel)
        graph.setdefault(unit, set())
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if not (root / target).is_file():
                continue  # a header of the platform's or a test's, not the project's
            target_place = place_of(target)
            if target_place != place and target_place not in ALLOWED[place]:
                problems.append(f"{rel}: includes {target} ({target_place} is not below {place})")
            target_unit = unit_of(target)
            if target_unit != unit:
                graph[unit].add(target_unit)
    # Cycles, by depth-first search over the units.
    state: dict[str, int] = {}
    stack: list[str] = []

    def visit(unit: str) -> None:
        state[unit] = 1
        stack.append(unit)
        for used in sorted(graph.get(unit, ())):
            if state.get(used) == 1:
                problems.append("include cycle: " + " -> ".join(stack[stack.index(used):] + [used]))
            elif used not in state:
                visit(used)
        stack.pop()
        state[unit] = 2

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in state:
            visit(unit)
    return problems, len(files)


def self_test() -> int:
    """The checker on small trees: one clean, one with an include back up a level,
    one with a cycle inside core/; each must be judged as it is."""
    import tempfile

    def tree(files: dict[str, str]) -> list[str]:
        with tempfile.TemporaryDirectory() as folder:
            for name, text in files.items():
                (Path(folder) / name).parent.mkdir(parents=True, exist_ok=True)
                (Path(folder) / name).write_text(text)
            return problems_of(Path(folder))[0]

    clean = {"numerics/n.h": "", "app/batch/core/a.h": '#include "numerics/n.h"\n',
             "app/batch/io/b.h": '#include "app/batch/core/a.h"\n'}
    upward = dict(clean, **{"app/batch/core/c.cpp": '#include "app/batch/io/b.h"\n'})
    cycle = dict(clean, **{"app/batch/core/x.h": "",
                           "app/batch/core/x.cpp": '#include "app/batch/core/y.h"\n',
                           "app/batch/core/y.cpp": '#include "app/batch/core/x.h"\n',
                           "app/batch/core/y.h": ""})
    verdicts = [("clean", tree(clean), 0), ("upward", tree(upward), 1), ("cycle", tree(cycle), 1)]
    failed = 0
    for name, problems, expected in verdicts:
        if len(problems) != expected:
            print(f"self-test {name}: expected {expected} problems, got {problems}")
            failed += 1
    print(f"layout self-test: {len(verdicts) - failed} passed, {failed} failed")
    return 1 if failed else 0


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    problems, count = problems_of(Path(sys.argv[1]).resolve())
    for problem in problems:
        print(problem)
    print(f"layout: {count} files, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
