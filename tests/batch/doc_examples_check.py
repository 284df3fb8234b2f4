"""The examples of the README and the manual page against the program: each command
shown as `$ cd examples && wciecie-batch ...` is run in examples/, and its standard
output must be the lines shown under it, where a line `...` stands for any lines."""
import re
import shlex
import subprocess
import sys

from read_back_common import english_environment

PROMPT = "$ cd examples && wciecie-batch "


def readme_examples(text):
    """Indented blocks of the README (in a list item or not) that start with the
    prompt; the block is the lines indented as its first."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        command = line.lstrip(" ")
        indent = line[:len(line) - len(command)]
        if len(indent) >= 4 and command.startswith(PROMPT):
            shown = []
            for following in lines[i + 1:]:
                if not following.startswith(indent):
                    break
                shown.append(following[len(indent):])
            yield command[len(PROMPT):], shown


def man_examples(text):
    """.nf/.fi blocks of the manual page that start with the prompt, roff's escapes
    read as the page shows them."""
    unescaped = text.replace("\\&", "").replace("\\-", "-").replace("\\(dq", '"').replace("\\e", "\\")
    for block in re.findall(r"^\.nf\n(.*?)^\.fi$", unescaped, re.S | re.M):
        lines = block.rstrip("\n").split("\n")
        if lines[0].startswith(PROMPT):
            yield lines[0][len(PROMPT):], lines[1:]


def matches(shown, output):
    pattern = "".join("(?:.*\n)*?" if line == "..." else re.escape(line + "\n") for line in shown)
    return re.fullmatch(pattern, output) is not None


def main():
    exe, examples, readme, manual = sys.argv[1:5]
    checked = 0
    for name, examples_of in ((readme, readme_examples), (manual, man_examples)):
        with open(name, encoding="utf-8") as file:
            found = list(examples_of(file.read()))
        if not found:
            sys.exit(f"FAILED: {name} shows no example to check")
        for command, shown in found:
            done = subprocess.run([exe, *shlex.split(command)], cwd=examples, check=False,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  env=english_environment())
            output = done.stdout.decode("utf-8").replace("\r\n", "\n")
            if not matches(shown, output):
                sys.exit(f"FAILED: {name}: wciecie-batch {command}\nshown:\n" +
                         "\n".join(shown) + "\nwritten:\n" + output)
            checked += 1
    print(f"{checked} examples as shown")


main()
