#!/usr/bin/python3
"""Checks that the README tells the truth about what it quotes and names.

Usage: python3 scripts/check-readme.py BUILD_FOLDER

- Every command that cadhost and the suite's modules register (as MODULES lists them on a fresh
  start) is named in README.md, in backquotes.
- Every block of the README introduced by a line `<!-- quoted from PATH -->` is the text of that
  file as it is in the repository, so the scripts a newcomer copies are the ones the demo runs.
Exit 0 when both hold, 1 with what is wrong otherwise.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def registered_commands(build):
    """The command names per group that a fresh start of the suite registers."""
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        script = tmp / "modules.scr"
        script.write_text("MODULES\n", encoding="utf-8")
        args = [str(build / "stage" / "cadhost"), "--registry", str(tmp / "registry.txt"),
                "--config-home", str(tmp / "config"), "--data-home", str(tmp / "data"),
                "--home", str(tmp / "home"), str(script)]
        run = subprocess.run(args, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        raise SystemExit(f"cadhost failed ({run.returncode}):\n{run.stdout}\n{run.stderr}")
    groups = {}
    in_groups = False
    for line in run.stdout.splitlines():
        if line.startswith("Command groups:"):
            in_groups = True
            continue
        if in_groups:
            match = re.match(r"  (\S+): (.*)", line)
            if not match:
                break
            names = [re.sub(r"[\[(].*$", "", word) for word in match.group(2).split()]
            groups[match.group(1)] = [n for n in names if n]
    if not groups:
        raise SystemExit("MODULES listed no command groups:\n" + run.stdout)
    return groups


def quoted_blocks(readme):
    """(path, text of the block) for each block the README says it quotes from a file."""
    blocks = []
    lines = readme.splitlines(keepends=True)
    i = 0
    while i < len(lines):
        marker = re.match(r"<!-- quoted from (\S+) -->", lines[i])
        if marker:
            j = i + 1
            if j >= len(lines) or not lines[j].startswith("```"):
                blocks.append((marker.group(1), None))
                i = j
                continue
            k = j + 1
            while k < len(lines) and not lines[k].startswith("```"):
                k += 1
            blocks.append((marker.group(1), "".join(lines[j + 1:k])))
            i = k
        i += 1
    return blocks


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[1]).resolve()
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    problems = []
    named = set(re.findall(r"`([^`\n]+)`", readme))
    words = set()
    for text in named:
        words.update(re.split(r"[\s,;]+", text))
    for group, commands in registered_commands(build).items():
        missing = [c for c in commands if c not in words]
        if missing:
            problems.append(f"commands of {group} the README does not name: {' '.join(missing)}")
    blocks = quoted_blocks(readme)
    for path, text in blocks:
        source = ROOT / path
        if text is None:
            problems.append(f"the quote of {path} is not followed by a code block")
        elif not source.is_file():
            problems.append(f"the README quotes {path}, which does not exist")
        elif source.read_text(encoding="utf-8") != text:
            problems.append(f"the README's quote of {path} differs from the file")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"README names every command and quotes {len(blocks)} file(s) as they are.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
