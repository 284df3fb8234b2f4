#!/usr/bin/env python3
"""Start-up and end of the program against a minimal C program doing the same I/O.

Both read the worked run's seven lines from a file and write its 295 bytes to a
file. They run alternately, side by side in one process, so that both see the same
machine state; the figure is the ratio of the median wall times (program / C),
which must be at most 1.0. Also: peak RSS of each run (from wait4) and, under
callgrind, the instructions each executes.

usage: measure.py PATH/TO/wciecie [RUNS]
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORKED_INPUT = b"5000\n5000\n5300\n5400\n60\n55\n\n"
EXPECTED_BYTES = 295


def build_minimal(workdir):
    exe = os.path.join(workdir, "minimal")
    # The compiler's defaults: no optimisation flags, dynamic linking.
    subprocess.run(["cc", os.path.join(HERE, "minimal.c"), "-o", exe], check=True)
    return exe


def run_once(exe, input_path, output_path):
    """Wall time in ns and peak RSS in KiB of one run, output checked."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, input_path, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, output_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(exe, [exe], {}, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter_ns() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{exe} failed: {status}")
    if os.path.getsize(output_path) != EXPECTED_BYTES:
        sys.exit(f"{exe} wrote {os.path.getsize(output_path)} bytes, not {EXPECTED_BYTES}")
    return elapsed, usage.ru_maxrss


def instructions(exe, input_path, output_path):
    with open(input_path, "rb") as stdin, open(output_path, "wb") as stdout:
        done = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", exe],
            stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, text=True)
    match = re.search(r"Collected : (\d+)", done.stderr)
    return int(match.group(1)) if match else None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    with tempfile.TemporaryDirectory() as workdir:
        minimal = build_minimal(workdir)
        input_path = os.path.join(workdir, "input")
        with open(input_path, "wb") as f:
            f.write(WORKED_INPUT)
        out = {name: os.path.join(workdir, name + ".out") for name in ("program", "minimal")}
        exes = {"program": program, "minimal": minimal}
        for name in exes:  # warm the page cache
            run_once(exes[name], input_path, out[name])
        with open(out["program"], "rb") as a, open(out["minimal"], "rb") as b:
            if a.read() != b.read():
                sys.exit("the two programs wrote different bytes")
        times = {name: [] for name in exes}
        rss = {name: [] for name in exes}
        for i in range(runs):
            order = ("program", "minimal") if i % 2 == 0 else ("minimal", "program")
            for name in order:
                t, r = run_once(exes[name], input_path, out[name])
                times[name].append(t)
                rss[name].append(r)
        medians = {name: statistics.median(times[name]) for name in exes}
        for name in exes:
            print(f"{name:8s} median {medians[name] / 1000:8.1f} us"
                  f"  min {min(times[name]) / 1000:8.1f} us"
                  f"  peak RSS {max(rss[name])} KiB"
                  f"  instructions {instructions(exes[name], input_path, out[name])}")
        ratio = medians["program"] / medians["minimal"]
        print(f"ratio of medians (program / minimal C) over {runs} alternating runs: {ratio:.3f}")
        sys.exit(0 if ratio <= 1.0 else 1)


if __name__ == "__main__":
    main()
