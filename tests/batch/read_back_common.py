"""Runs wciecie-batch as a user does and hands back what it wrote, for the read-back
tests of its output forms."""
import csv
import io
import os
import shlex
import subprocess
import sys

SKIP = 77  # the tests' SKIP_RETURN_CODE


def english_environment():
    """The environment with the program's messages in English whatever the machine's
    locale: LANG=C, LC_ALL and LC_MESSAGES unset."""
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("LC_ALL", "LC_MESSAGES")}
    environment["LANG"] = "C"
    return environment


def emulator():
    """The command that runs a cross build's program (empty for a native build)."""
    return shlex.split(os.environ.get("WCIECIE_TEST_EMULATOR", ""))


def run(exe, data, *args, expect_exit=1):
    """Standard output of wciecie-batch run in `data` with `args`, as bytes."""
    done = subprocess.run([*emulator(), exe, "--quiet", *args], cwd=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False, env=english_environment())
    if done.returncode != expect_exit:
        sys.exit(f"{args}: exit {done.returncode}, expected {expect_exit}: {done.stderr!r}")
    # The Windows program ends its lines with CR LF; the readers take either.
    return done.stdout


def plain_table(exe, data, *inputs):
    """The CSV with decimal points, read back: the header and the rows by number."""
    text = run(exe, data, "--format", "csv", *inputs).decode("utf-8", "surrogateescape")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    header = rows[0]
    return header, {row[0]: dict(zip(header, row)) for row in rows[1:]}


def check(condition, what):
    if not condition:
        sys.exit("FAILED: " + what)


def arguments():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} WCIECIE_BATCH DATA_FOLDER")
    return sys.argv[1], os.path.abspath(sys.argv[2])
