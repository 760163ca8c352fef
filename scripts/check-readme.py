#!/usr/bin/python3
"""Checks that the command reference and the README's pictures tell the truth.

Usage: python3 scripts/check-readme.py BUILD_FOLDER

- The command tables of docs/commands.md (its section "The commands": the first column of each
  table, and the host's own commands listed after them) name every command that cadhost and the
  suite's modules register (as MODULES lists them on a fresh start, aliases included), and no
  command that none registers.
- Every picture the README shows renders on the repository's page: a relative path to a file of
  docs/pictures/ that exists and that git does not ignore, named as a picture examples/demo.sh
  draws (scripts/demo-outputs.py checks that it shows what the demo makes now).
- The glossary, docs/glossary.md, gives every trade, medium and storey of the shipped framework
  data (data/Data/frame3d/Rahmen.txt) a row with its key and German name, and the README links
  to it.
Exit 0 when all hold, 1 with what is wrong otherwise. The examples of the README and of docs/
are run by scripts/doc-examples.py.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
REFERENCE = ROOT / "docs" / "commands.md"


def registered_commands(build):
    """The command names per group that a fresh start of the suite registers, aliases included."""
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
            names = []
            for word in match.group(2).split():
                # NAME, NAME[flags] or NAME(ALIAS)[flags]
                parts = re.match(r"([^\[(]+)(?:\(([^)]*)\))?", word)
                names.append(parts.group(1))
                if parts.group(2):
                    names.append(parts.group(2))
            groups[match.group(1)] = names
    if not groups:
        raise SystemExit("MODULES listed no command groups:\n" + run.stdout)
    return groups


def reference_section(text):
    """The section "The commands" of the command reference, up to the next section."""
    match = re.search(r"^## The commands\n(.*?)(?=^## )", text, re.S | re.M)
    return match.group(1) if match else ""


def tabled_commands(section):
    """The commands the section names: the first cell of each table row, and the host's own
    commands in the paragraph that lists them."""
    names = set()
    for line in section.splitlines():
        if line.startswith("|") and not line.startswith("|---"):
            first = line.split("|")[1]
            names.update(re.findall(r"`([^`\s]+)`", first))
        elif line.startswith("The host registers these commands itself"):
            names.update(re.findall(r"`([^`\s]+)`", line.split(":", 1)[1]))
    # The header cells name no command.
    return names


def glossary_problems(readme):
    """Keys of the framework data's trades, media and storeys the glossary has no row for."""
    glossary = ROOT / "docs" / "glossary.md"
    if not glossary.is_file():
        return ["docs/glossary.md is missing"]
    problems = []
    if "(docs/glossary.md)" not in readme:
        problems.append("the README does not link docs/glossary.md")
    text = glossary.read_text(encoding="utf-8")
    frame = (ROOT / "data" / "Data" / "frame3d" / "Rahmen.txt").read_text(encoding="utf-8")
    entries = re.findall(r"<(Medium|Gewerk|Geschoss)>(.*?)</\1>", frame, re.S)
    for kind, body in entries:
        key = re.search(r"Kuerzel=(.*)", body).group(1).strip()
        name = re.search(r"Bezeichnung=(.*)", body).group(1).strip()
        if f"| `{key}` | {name} |" not in text:
            problems.append(f"docs/glossary.md has no row \"| `{key}` | {name} |\" ({kind})")
    if not entries:
        problems.append("data/Data/frame3d/Rahmen.txt names no trade, medium or storey")
    return problems


def picture_problems(picture, demo):
    """Why the README's picture would not show on the repository's page, or none."""
    path = pathlib.PurePosixPath(picture)
    if path.is_absolute() or "://" in picture or ".." in path.parts:
        return [f"the README shows {picture}: no relative path inside the clone"]
    if path.parent != pathlib.PurePosixPath("docs/pictures"):
        return [f"the README shows {picture}, which is not in docs/pictures/"]
    problems = []
    if not (ROOT / path).is_file():
        problems.append(f"the README shows {picture}, which is missing")
    elif (ROOT / ".git").exists():
        ignored = subprocess.run(["git", "-C", str(ROOT), "check-ignore", "-q", picture])
        if ignored.returncode == 0:
            problems.append(f"the README shows {picture}, which git ignores")
    if path.name not in demo:
        problems.append(f"the README shows {picture}, a picture the demo does not draw")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[1]).resolve()
    problems = []
    if not REFERENCE.is_file():
        print(f"{REFERENCE.relative_to(ROOT)} is missing")
        return 1
    section = reference_section(REFERENCE.read_text(encoding="utf-8"))
    if not section:
        problems.append("docs/commands.md has no section \"## The commands\"")
    tabled = tabled_commands(section)
    registered = set()
    for group, commands in registered_commands(build).items():
        registered.update(commands)
        missing = [c for c in commands if c not in tabled]
        if missing:
            problems.append(f"commands of {group} the command tables do not name: "
                            f"{' '.join(missing)}")
    extra = sorted(tabled - registered)
    if extra:
        problems.append(f"the command tables name commands nobody registers: {' '.join(extra)}")
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    demo = (ROOT / "examples" / "demo.sh").read_text(encoding="utf-8")
    pictures = re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", readme)
    for picture in pictures:
        problems += picture_problems(picture, demo)
    if not pictures:
        problems.append("the README shows no picture of the demo")
    problems += glossary_problems(readme)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"The command tables name the {len(registered)} registered commands and no other; "
              f"the README's {len(pictures)} pictures are the demo's, committed; the glossary "
              f"names every trade, medium and storey.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
