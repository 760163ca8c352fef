#!/usr/bin/python3
"""Runs the examples of README.md and docs/*.md as they are written there.

Usage: python3 scripts/doc-examples.py [--root CLONE] list
       python3 scripts/doc-examples.py [--root CLONE] marks
       python3 scripts/doc-examples.py [--root CLONE] run BUILD EXAMPLE
       python3 scripts/doc-examples.py --self-test BUILD

Every fenced block of the documents says in its opening line what it is (docs/scripts.md,
"Examples in these documents", gives the rules). The examples run in the clone's folder `work/`,
which git ignores, as the README tells a newcomer to run them:

  ```sh example=NAME            command lines, run as written in work/ of a folder laid out as
                                the clone
  ```scr example=NAME file=F    a script: its text is written to F (from work/) before the
                                example's next command lines run; F may name a file of the clone,
                                e.g. ../examples/storeys.scr: the text must then be that file's
  ```text expect=NAME           lines the example prints ("..." stands for any text)
  ```LANG norun                 not run: an output excerpt, a syntax summary, the set-up commands

`list` prints the examples as DOCUMENT.NAME, one a line (the test names). `marks` checks that
every block is marked, that every example has command lines, that every file a block quotes is
as the block shows it and that no two examples write a file of the same name, and prints the
counts. `run` runs one example: its blocks in the order of the text, in work/ of a fresh folder
laid out as the clone, beside a fresh home (no XDG_* or registry variable set), the build folder
linked in as `build`; exit 0 when every command ended as the block says (0, or `status=N`),
every line the text expects was printed, every file named as an output exists, nothing was
written into the clone outside work/, and every drawing, print and workbook written passes its
check (drawings scripts/dxfcheck.py, prints pdfinfo, workbooks their zip index). `--self-test`
runs the runner on a small clone of its own with one good example and one of each fault it has
to find.
"""
import os
import pathlib
import posixpath
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile

SCRIPTS = pathlib.Path(__file__).resolve().parent
# The clone whose documents are read; --self-test points it at documents of its own.
ROOT = SCRIPTS.parent
FENCE = re.compile(r"^(\s*)(```+)(.*)$")
# The folder of the clone the examples run in; git ignores it, so what they write leaves the
# checkout as it was.
WORK = "work"
# Folders of the clone copied into an example's folder, so that a write into them is seen;
# every other entry is linked, read-only by convention.
COPIED = {"examples"}
LEFT_OUT = {".git", ".ci", WORK}
# The shortest side of a picture an example may draw (scripts/dxfcheck.py draws a drawing seen
# edge-on as a strip 16 pixels high).
MIN_PICTURE_SIDE = 64


class Block:
    def __init__(self, document, line, language, attributes, text):
        self.document = document
        self.line = line
        self.language = language
        self.attributes = attributes
        self.text = text

    def where(self):
        return f"{self.document}:{self.line}"


def documents():
    """The documents whose blocks are examples: the README, then docs/ by name."""
    found = [ROOT / "README.md"]
    found += sorted((ROOT / "docs").glob("*.md"))
    return [path for path in found if path.is_file()]


def document_key(path):
    """README for the README, the file's stem for docs/NAME.md."""
    return "README" if path.name == "README.md" else path.stem


def parse_info(info):
    """The language and the key=value attributes (a bare word is a key with the value True)."""
    words = shlex.split(info)
    if not words:
        return "", {}
    attributes = {}
    for word in words[1:]:
        key, sep, value = word.partition("=")
        attributes[key] = value if sep else True
    return words[0], attributes


def blocks_of(path):
    """Every fenced block of a document, with its language, attributes and text."""
    key = document_key(path)
    lines = path.read_text(encoding="utf-8").splitlines(keepends=True)
    blocks = []
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i].rstrip("\n"))
        if not opening:
            # An indented code block cannot carry a mark: it is reported as unmarked.
            if (lines[i].startswith("    ") and lines[i].strip() and i > 0
                    and not lines[i - 1].strip()):
                blocks.append(Block(key, i + 1, "indented", {}, lines[i]))
            i += 1
            continue
        indent, fence, info = opening.groups()
        language, attributes = parse_info(info.strip())
        j = i + 1
        body = []
        while j < len(lines):
            closing = FENCE.match(lines[j].rstrip("\n"))
            if closing and closing.group(2).startswith(fence) and not closing.group(3).strip():
                break
            body.append(lines[j][len(indent):] if lines[j].startswith(indent) else lines[j])
            j += 1
        blocks.append(Block(key, i + 1, language, attributes, "".join(body)))
        i = j + 1
    return blocks


def all_blocks():
    blocks = []
    for path in documents():
        blocks += blocks_of(path)
    return blocks


def examples(blocks):
    """{DOCUMENT.NAME: [blocks in the order of the text]} of the runnable blocks."""
    found = {}
    for block in blocks:
        name = block.attributes.get("example") or block.attributes.get("expect")
        if isinstance(name, str) and name:
            found.setdefault(f"{block.document}.{name}", []).append(block)
    return found


def script_target(target):
    """Where file=TARGET lies, relative to the clone ("work/plan.scr",
    "examples/storeys.scr"), or None when it leaves the clone."""
    if pathlib.PurePosixPath(target).is_absolute():
        return None
    place = posixpath.normpath(posixpath.join(WORK, target))
    return None if place == ".." or place.startswith("../") else place


def in_work(place):
    return place.startswith(WORK + "/")


def mark_problems(blocks):
    """What is wrong with the marks: unmarked blocks, scripts without a file, examples without
    command lines, quotes that differ from their file, two examples writing one file."""
    problems = []
    for block in blocks:
        marks = [k for k in ("example", "expect", "norun") if k in block.attributes]
        if block.language == "indented":
            problems.append(f"{block.where()}: an indented code block; fence it with ``` and a "
                            "mark")
            continue
        if len(marks) != 1:
            problems.append(f"{block.where()}: the block is marked {marks or 'neither'}; give it "
                            "one of example=NAME, expect=NAME or norun")
            continue
        if marks[0] in ("example", "expect") and not isinstance(block.attributes[marks[0]], str):
            problems.append(f"{block.where()}: {marks[0]} needs a name")
            continue
        if "example" in block.attributes:
            if block.language == "scr":
                target = block.attributes.get("file")
                place = script_target(target) if isinstance(target, str) and target else ""
                if not isinstance(target, str) or not target:
                    problems.append(f"{block.where()}: a script block needs file=NAME")
                elif place is None:
                    problems.append(f"{block.where()}: file={target} leaves the clone")
                elif not in_work(place):
                    # A file of the clone is quoted, never written: the checkout stays clean.
                    if not (ROOT / place).is_file():
                        problems.append(f"{block.where()}: file={target} lies outside {WORK}/ "
                                        "and is no file of the clone")
                    elif (ROOT / place).read_text(encoding="utf-8") != block.text:
                        problems.append(f"{block.where()}: the block differs from {place}")
            elif block.language != "sh":
                problems.append(f"{block.where()}: an example block is sh or scr, not "
                                f"{block.language or 'unnamed'}")
    for name, members in examples(blocks).items():
        if not any(b.language == "sh" and "example" in b.attributes for b in members):
            problems.append(f"{members[0].where()}: the example {name} has no command lines")
        first = members[0]
        if "expect" in first.attributes:
            problems.append(f"{first.where()}: {name} expects output before anything runs")
    writers = {}
    for name, members in examples(blocks).items():
        for written in sorted(written_files(members)):
            writers.setdefault(written, []).append(name)
    for written, names in sorted(writers.items()):
        if len(names) > 1:
            problems.append(f"{' and '.join(names)} both write {WORK}/{written}: run one after "
                            "the other in one folder, the second meets the first one's file")
    return problems


# Lines of an example's output that name a file it wrote.
WROTE = re.compile(r"(?:Drawing saved to|Plotted to|Zeichnung geschrieben:|gedruckt:|Exportiert:|"
                   r"Schemazeichnung gespeichert:)\s+(.+?)(?::\s.*|\.)?$")


def written_files(members):
    """The files in work/ an example writes, as its blocks name them: outputs of its command
    lines (-o), the files its scripts write (#file, #save, Datei=) and its own scripts (file=),
    and the files its expected lines say were written. Files in the home are left out."""
    scripts = [b.text for b in members if b.language == "scr" and "example" in b.attributes]
    commands = "".join(b.text for b in members if b.language == "sh" and "example" in b.attributes)
    for word in re.findall(r"\S+\.scr\b", commands):
        place = script_target(word)
        if place and not in_work(place) and (ROOT / place).is_file():
            scripts.append((ROOT / place).read_text(encoding="utf-8", errors="replace"))
    names = named_outputs(commands, scripts)
    for block in members:
        if block.language == "scr" and isinstance(block.attributes.get("file"), str):
            names.append(block.attributes["file"])
        if "expect" in block.attributes:
            for line in block.text.splitlines():
                match = WROTE.search(line.strip())
                if match and "..." not in match.group(1):
                    names.append(match.group(1))
    found = set()
    for name in names:
        place = script_target(name)
        if place and in_work(place):
            found.add(place[len(WORK) + 1:])
    return found


def snapshot(folder):
    """{path: (size, mtime)} of the plain files below folder, links not followed."""
    state = {}
    for top, dirs, files in os.walk(folder):
        for name in files:
            path = pathlib.Path(top) / name
            if path.is_symlink():
                continue
            info = path.stat()
            state[path] = (info.st_size, info.st_mtime_ns)
    return state


def named_outputs(command_text, scripts):
    """The files the command lines and the scripts they run name as what they write."""
    names = []
    for line in command_text.splitlines():
        try:
            words = shlex.split(line, comments=True)
        except ValueError:
            continue
        for i, word in enumerate(words):
            if word in ("-o", "--output") and i + 1 < len(words):
                names.append(words[i + 1])
            elif word.startswith("--output="):
                names.append(word.split("=", 1)[1])
    for text in scripts:
        for line in text.splitlines():
            match = re.match(r"#(?:file|save)\s+(\S.*)$", line.strip())
            if match:
                names.append(match.group(1).strip())
            for value in re.findall(r"\bDatei=([^|]+)", line):
                names.append(value.strip())
    return names


def scripts_named(command_text, folder):
    """The texts of the .scr files the command lines name (as they lie in the example's folder)."""
    texts = []
    for word in re.findall(r"\S+\.scr\b", command_text):
        path = folder / word
        if path.is_file():
            texts.append(path.read_text(encoding="utf-8", errors="replace"))
    return texts


def check_file(path, build):
    """'' when the file is sound for its kind, else what is wrong."""
    if path.stat().st_size == 0:
        return "is empty"
    suffix = path.suffix.lower()
    if suffix == ".dxf":
        checker = SCRIPTS / "dxfcheck.py"
        run = subprocess.run(["/usr/bin/python3", str(checker), "--no-absolute-paths", str(path)],
                             capture_output=True, text=True)
        return "" if run.returncode == 0 else f"fails the DXF check:\n{run.stdout}{run.stderr}"
    if suffix == ".pdf":
        if not shutil.which("pdfinfo"):
            return "cannot be checked: pdfinfo is missing (poppler-utils)"
        run = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True)
        return "" if run.returncode == 0 else f"is no readable PDF: {run.stderr.strip()}"
    if suffix == ".png":
        # A picture a side of which is a few pixels shows a drawing seen edge-on: next to nothing.
        with open(path, "rb") as picture:
            head = picture.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
            return "is no PNG picture"
        width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
        if min(width, height) < MIN_PICTURE_SIDE:
            return (f"is a picture of {width} x {height} pixels: a line, it shows next to "
                    "nothing")
    if suffix == ".xlsx":
        try:
            with zipfile.ZipFile(path) as book:
                bad = book.testzip()
                if bad or "xl/workbook.xml" not in book.namelist():
                    return "is no sound workbook"
        except zipfile.BadZipFile as error:
            return f"is no workbook: {error}"
    return ""


def expected_line_matches(expected, output):
    pattern = ".*".join(re.escape(part) for part in expected.strip().split("..."))
    return re.search(pattern, output) is not None


def lay_out(folder, build):
    """The example's folder, laid out as the clone after `make demo`: the build folder linked as
    `build`, the examples copied, the rest linked, and an empty work/."""
    folder.mkdir(parents=True)
    (folder / "build").symlink_to(build)
    for entry in sorted(ROOT.iterdir()):
        if entry.name in LEFT_OUT or entry.name.startswith("build"):
            continue
        if entry.name in COPIED:
            shutil.copytree(entry, folder / entry.name, symlinks=True)
        else:
            (folder / entry.name).symlink_to(entry)
    (folder / WORK).mkdir()


def run_example(build, name):
    blocks = all_blocks()
    problems = mark_problems(blocks)
    found = examples(blocks)
    if name not in found:
        print(f"no example {name}; the documents hold: {' '.join(sorted(found))}")
        return 1
    members = found[name]
    # An example whose own blocks are wrongly marked is not run: what would run is unclear.
    mine = [p for p in problems if any(p.startswith(b.where() + ":") for b in members)]
    if mine:
        print("\n".join(mine))
        return 1
    failures = []
    with tempfile.TemporaryDirectory(prefix="doc-example-") as tmp:
        tmp = pathlib.Path(tmp)
        folder = tmp / "tarvex"
        home = tmp / "home"
        scratch = tmp / "tmp"
        lay_out(folder, build)
        work = folder / WORK
        home.mkdir()
        scratch.mkdir()
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k not in ("TVX_REGISTRY_FILE", "TVX_TESTDATA_DIR")}
        env.update(HOME=str(home), TMPDIR=str(scratch))
        output = ""
        scripts = []
        for block in members:
            print(f"--- {block.where()} ({block.language}, "
                  f"{'expects' if 'expect' in block.attributes else 'runs'})")
            if "expect" in block.attributes:
                for expected in block.text.splitlines():
                    if expected.strip() and not expected_line_matches(expected, output):
                        failures.append(f"{block.where()}: not printed: {expected.strip()}")
                continue
            if block.language == "scr":
                place = script_target(block.attributes["file"])
                scripts.append(block.text)
                if not in_work(place):
                    print(f"(the clone's {place})")
                    continue
                target = folder / place
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(block.text, encoding="utf-8")
                print(f"(written to {place})")
                continue
            before = {**snapshot(folder), **snapshot(home)}
            wanted = int(block.attributes.get("status", 0))
            print(block.text, end="")
            run = subprocess.run(["bash", "-e", "-c", block.text], cwd=work, env=env,
                                 capture_output=True, text=True, timeout=900)
            print(run.stdout, end="")
            print(run.stderr, end="", file=sys.stderr)
            output += run.stdout + run.stderr
            if run.returncode != wanted:
                failures.append(f"{block.where()}: the command lines ended with {run.returncode}, "
                                f"the text says {wanted}")
            named = named_outputs(block.text, scripts + scripts_named(block.text, work))
            for file in named:
                if not (work / file).exists():
                    failures.append(f"{block.where()}: {file} was not written")
            after = {**snapshot(folder), **snapshot(home)}
            for path in sorted(set(before) - set(after)):
                if path.is_relative_to(folder) and not path.is_relative_to(work):
                    failures.append(f"{block.where()}: {path.relative_to(folder)} of the clone "
                                    f"was removed")
            for path, state in sorted(after.items()):
                if before.get(path) == state:
                    continue
                shown = path.relative_to(tmp)
                if path.is_relative_to(folder) and not path.is_relative_to(work):
                    failures.append(f"{block.where()}: {path.relative_to(folder)} was written "
                                    f"into the clone, outside {WORK}/: git status shows it")
                    continue
                problem = check_file(path, build)
                if problem:
                    failures.append(f"{block.where()}: {shown} {problem}")
                elif path.suffix.lower() in (".dxf", ".pdf", ".xlsx", ".png"):
                    print(f"checked: {shown}")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"{name}: ran as written.")
    return 1 if failures else 0


SELF_TEST_README = """# A small clone

```sh norun
make demo
```

```scr example=good file=../examples/hallo.scr
LINE
0,0
10,0

```

```sh example=good
../build/stage/cadhost -o linie.dxf ../examples/hallo.scr
```

```text expect=good
Drawing saved to ...dxf.
```

```sh example=badexpect
../build/stage/cadhost -o linie.dxf ../examples/hallo.scr
```

```text expect=badexpect
Nie gedruckt
```

```scr example=badstatus file=x.scr
FROBNICATE
```

```sh example=badstatus
../build/stage/cadhost x.scr
```

```scr example=missing file=druck.scr
#file nirgends.pdf
```

```sh example=missing
../build/stage/cadhost -o leer.dxf druck.scr
```

```sh example=broken
printf 'kein DXF' > kaputt.dxf
```

```scr example=badquote file=../examples/hallo.scr
LINE
0,0
20,0

```

```sh example=badquote
../build/stage/cadhost -o linie.dxf ../examples/hallo.scr
```

```sh example=outside
../build/stage/cadhost -o ../examples/linie.dxf ../examples/hallo.scr
```

```sh example=flat
/usr/bin/python3 ../scripts/dxfcheck.py ../examples/linie0.dxf strich.png --view front
```

```
unmarked
```

    indented
"""


def self_test(build):
    """Runs the runner on a small clone of its own: the good example passes, each fault fails
    with its reason, and the unmarked block fails the marks."""
    cases = {
        "good": (0, "README.good: ran as written."),
        "badexpect": (1, "not printed: Nie gedruckt"),
        "badstatus": (1, "ended with 1, the text says 0"),
        "missing": (1, "nirgends.pdf was not written"),
        "broken": (1, "kaputt.dxf fails the DXF check"),
        "badquote": (1, "the block differs from examples/hallo.scr"),
        "outside": (1, "examples/linie.dxf was written into the clone, outside work/"),
        "flat": (1, "strich.png is a picture of 2400 x 24 pixels: a line"),
    }
    failures = []
    with tempfile.TemporaryDirectory(prefix="doc-examples-self-") as tmp:
        root = pathlib.Path(tmp)
        (root / "examples").mkdir()
        (root / "examples" / "hallo.scr").write_text("LINE\n0,0\n10,0\n\n", encoding="utf-8")
        # A drawing of one line in plan, which seen from the front is a strip.
        made = subprocess.run([str(build / "stage" / "cadhost"), "--no-suite", "-o",
                               str(root / "examples" / "linie0.dxf"),
                               str(root / "examples" / "hallo.scr")], capture_output=True, text=True)
        if made.returncode != 0:
            failures.append(f"the self-test's drawing was not made:\n{made.stdout}{made.stderr}")
        (root / "scripts").mkdir()
        shutil.copy(SCRIPTS / "dxfcheck.py", root / "scripts" / "dxfcheck.py")
        (root / "README.md").write_text(SELF_TEST_README, encoding="utf-8")
        me = [sys.executable, __file__, "--root", str(root)]
        marks = subprocess.run(me + ["marks"], capture_output=True, text=True)
        if (marks.returncode != 1 or "README:69: the block is marked neither" not in marks.stdout
                or "README:73: an indented code block" not in marks.stdout):
            failures.append(f"marks did not name the unmarked blocks:\n{marks.stdout}")
        if "README.good and README.badexpect and README.badquote both write work/linie.dxf" \
                not in marks.stdout:
            failures.append(f"marks did not name the file three examples write:\n{marks.stdout}")
        for name, (status, said) in cases.items():
            run = subprocess.run(me + ["run", str(build), f"README.{name}"], capture_output=True,
                                 text=True, timeout=600)
            if run.returncode != status or said not in run.stdout:
                failures.append(f"README.{name}: status {run.returncode}, wanted {status} and "
                                f"\"{said}\":\n{run.stdout}{run.stderr}")
        if (root / "examples" / "hallo.scr").read_text(encoding="utf-8") != "LINE\n0,0\n10,0\n\n":
            failures.append("a run changed the clone's own file")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"The runner passes the good example and fails each of {len(cases) - 1} faults.")
    return 1 if failures else 0


def main():
    global ROOT
    if len(sys.argv) >= 3 and sys.argv[1] == "--root":
        ROOT = pathlib.Path(sys.argv[2]).resolve()
        del sys.argv[1:3]
    if len(sys.argv) == 3 and sys.argv[1] == "--self-test":
        return self_test(pathlib.Path(sys.argv[2]).resolve())
    if len(sys.argv) >= 2 and sys.argv[1] == "list":
        for name in examples(all_blocks()):
            print(name)
        return 0
    if len(sys.argv) == 2 and sys.argv[1] == "marks":
        blocks = all_blocks()
        problems = mark_problems(blocks)
        for problem in problems:
            print(problem)
        runnable = [b for b in blocks if "example" in b.attributes]
        expects = [b for b in blocks if "expect" in b.attributes]
        idle = [b for b in blocks if "norun" in b.attributes]
        print(f"{len(blocks)} blocks in {len(documents())} documents: {len(runnable)} run in "
              f"{len(examples(blocks))} examples, {len(expects)} checked as their output, "
              f"{len(idle)} marked not runnable.")
        return 1 if problems else 0
    if len(sys.argv) == 4 and sys.argv[1] == "run":
        return run_example(pathlib.Path(sys.argv[2]).resolve(), sys.argv[3])
    print(__doc__.strip().splitlines()[2], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
