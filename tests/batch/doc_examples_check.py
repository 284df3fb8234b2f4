"""The examples of the documentation against the program: each command shown as
`$ cd FOLDER && wciecie-batch ...` is run in FOLDER (examples/, or a case folder of
tests/data/batch_cases/, from the top of the source tree), and its standard output
must be the lines shown under it, where a line `...` stands for any lines. A command
that ends in `2>&1 >/dev/null` shows its standard error instead.

The files: those named on the command line, each of which must show an example, and
every docs/*.md and docs/*.1 of the tree, which may show none. A Markdown file shows
its examples as indented blocks, a manual page as .nf/.fi blocks. A line that is a
prompt but not the first line of such a block (in a fenced block, say, or indented
too little) would never be run, so it fails the check."""
import glob
import os
import re
import shlex
import subprocess
import sys

from read_back_common import emulator, english_environment

PROMPT = re.compile(r"\$ cd (\S+) && wciecie-batch (.*)")
ERROR_ONLY = " 2>&1 >/dev/null"


def markdown_examples(text):
    """Indented blocks (in a list item or not) that start with the prompt; the block is
    the lines indented as its first. Yields (line number, folder, command, shown)."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        command = line.lstrip(" ")
        indent = line[:len(line) - len(command)]
        prompt = PROMPT.fullmatch(command)
        if len(indent) >= 4 and prompt:
            shown = []
            for following in lines[i + 1:]:
                if not following.startswith(indent) or PROMPT.fullmatch(following[len(indent):]):
                    break
                shown.append(following[len(indent):])
            yield i + 1, prompt.group(1), prompt.group(2), shown


def man_text(text):
    """The manual page with roff's escapes read as the page shows them."""
    return text.replace("\\&", "").replace("\\-", "-").replace("\\(dq", '"').replace("\\e", "\\")


def man_examples(text):
    """.nf/.fi blocks that start with the prompt. Yields (line number, folder, command,
    shown)."""
    for block in re.finditer(r"^\.nf\n(.*?)^\.fi$", text, re.S | re.M):
        lines = block.group(1).rstrip("\n").split("\n")
        prompt = PROMPT.fullmatch(lines[0])
        if prompt:
            yield text.count("\n", 0, block.start(1)) + 1, prompt.group(1), prompt.group(2), lines[1:]


def examples_of(name):
    """The examples of one file, and the numbers of its lines that show a prompt but
    start no example."""
    with open(name, encoding="utf-8") as file:
        text = file.read()
    if name.endswith(".md"):
        found = list(markdown_examples(text))
    else:
        text = man_text(text)
        found = list(man_examples(text))
    started = {line for line, _, _, _ in found}
    stray = [number for number, line in enumerate(text.split("\n"), 1)
             if PROMPT.fullmatch(line.strip()) and number not in started]
    return found, stray


def matches(shown, output):
    pattern = "".join("(?:.*\n)*?" if line == "..." else re.escape(line + "\n") for line in shown)
    return re.fullmatch(pattern, output) is not None


def main():
    exe, examples, *named = sys.argv[1:]
    top = os.path.dirname(os.path.abspath(examples))
    named = [os.path.abspath(name) for name in named]
    in_docs = sorted(glob.glob(os.path.join(top, "docs", "*.md")) + glob.glob(os.path.join(top, "docs", "*.1")))
    failed = False
    total = 0
    for name in named + [name for name in in_docs if name not in named]:
        shown_in = os.path.relpath(name, top)
        found, stray = examples_of(name)
        for line in stray:
            print(f"FAILED: {shown_in}:{line}: a command shown with the prompt that is not run "
                  "(not the first line of an indented or .nf block)")
            failed = True
        if name in named and not found:
            print(f"FAILED: {shown_in} shows no example to check")
            failed = True
        for line, folder, command, shown in found:
            errors = command.endswith(ERROR_ONLY)
            if errors:
                command = command[:-len(ERROR_ONLY)]
            if folder != "examples" and not folder.startswith("tests/data/batch_cases/"):
                print(f"FAILED: {shown_in}:{line}: an example runs in {folder}, not in a folder of the tree")
                failed = True
                continue
            done = subprocess.run([*emulator(), exe, *shlex.split(command)], cwd=os.path.join(top, folder),
                                  check=False, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=english_environment())
            written = done.stderr if errors else done.stdout
            # A leading byte order mark (the spreadsheet's CSV has one) shows as nothing
            # on a terminal, so the documents show the output without it.
            output = written.decode("utf-8").removeprefix("\ufeff").replace("\r\n", "\n")
            if not matches(shown, output):
                print(f"FAILED: {shown_in}:{line}: wciecie-batch {command}\nshown:\n" +
                      "\n".join(shown) + "\nwritten:\n" + output)
                failed = True
        if found:
            print(f"{shown_in}: {len(found)} examples")
        total += len(found)
    if failed:
        sys.exit(1)
    print(f"{total} examples as shown")


main()
