"""The examples of the README and the manual page against the program: each command
shown as `$ cd FOLDER && wciecie-batch ...` is run in FOLDER (examples/, or a case
folder of tests/data/batch_cases/, from the top of the source tree), and its standard
output must be the lines shown under it, where a line `...` stands for any lines. A
command that ends in `2>&1 >/dev/null` shows its standard error instead."""
import os
import re
import shlex
import subprocess
import sys

from read_back_common import emulator, english_environment

PROMPT = re.compile(r"\$ cd (\S+) && wciecie-batch (.*)")
ERROR_ONLY = " 2>&1 >/dev/null"


def readme_examples(text):
    """Indented blocks of the README (in a list item or not) that start with the
    prompt; the block is the lines indented as its first."""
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
            yield prompt.group(1), prompt.group(2), shown


def man_examples(text):
    """.nf/.fi blocks of the manual page that start with the prompt, roff's escapes
    read as the page shows them."""
    unescaped = text.replace("\\&", "").replace("\\-", "-").replace("\\(dq", '"').replace("\\e", "\\")
    for block in re.findall(r"^\.nf\n(.*?)^\.fi$", unescaped, re.S | re.M):
        lines = block.rstrip("\n").split("\n")
        prompt = PROMPT.fullmatch(lines[0])
        if prompt:
            yield prompt.group(1), prompt.group(2), lines[1:]


def matches(shown, output):
    pattern = "".join("(?:.*\n)*?" if line == "..." else re.escape(line + "\n") for line in shown)
    return re.fullmatch(pattern, output) is not None


def main():
    exe, examples, readme, manual = sys.argv[1:5]
    top = os.path.dirname(os.path.abspath(examples))
    checked = 0
    for name, examples_of in ((readme, readme_examples), (manual, man_examples)):
        with open(name, encoding="utf-8") as file:
            found = list(examples_of(file.read()))
        if not found:
            sys.exit(f"FAILED: {name} shows no example to check")
        for folder, command, shown in found:
            errors = command.endswith(ERROR_ONLY)
            if errors:
                command = command[:-len(ERROR_ONLY)]
            if folder != "examples" and not folder.startswith("tests/data/batch_cases/"):
                sys.exit(f"FAILED: {name}: an example runs in {folder}, not in a folder of the tree")
            done = subprocess.run([*emulator(), exe, *shlex.split(command)], cwd=os.path.join(top, folder),
                                  check=False, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=english_environment())
            written = done.stderr if errors else done.stdout
            output = written.decode("utf-8").replace("\r\n", "\n")
            if not matches(shown, output):
                sys.exit(f"FAILED: {name}: wciecie-batch {command}\nshown:\n" +
                         "\n".join(shown) + "\nwritten:\n" + output)
            checked += 1
    print(f"{checked} examples as shown")


main()
