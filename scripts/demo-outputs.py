#!/usr/bin/python3
"""Holds the demo to what it says: it checks every drawing it writes, and the README's pictures
show what it makes.

Usage: /usr/bin/python3 scripts/demo-outputs.py checked BUILD
       /usr/bin/python3 scripts/demo-outputs.py pictures BUILD
       /usr/bin/python3 scripts/demo-outputs.py make-pictures BUILD
       /usr/bin/python3 scripts/demo-outputs.py self-test BUILD

examples/demo.sh writes into BUILD/demo, beside its drawings and pictures, the list of drawings it
checked (checked.txt, one name a line) and of the pictures it drew with the file each shows
(pictures.txt, "PICTURE<TAB>FILE" a line).

checked        every drawing (.dxf) in BUILD/demo is one the demo checked, and every drawing it
               names as checked is there.
pictures       every picture the README shows lies in docs/pictures/ and shows what the demo
               makes now: the file behind it holds the same things (a drawing's entities by
               type, a canvas's elements by kind, a print's pages and words) as when the picture
               was made, kept in docs/pictures/pictures.json, and the picture looks as the
               demo's does, compared coarsely (a grid of inked cells), not byte for byte.
make-pictures  writes each picture the README shows, from BUILD/demo, into docs/pictures/:
               made smaller and with few colours, and the counts beside them (`make pictures`).
self-test      makes pictures of its own from BUILD/demo, then runs both checks on copies of
               BUILD/demo that were changed: a drawing with a line more, a picture showing
               another drawing, one drawn upside down, a drawing the demo did not check.
Exit 0 when all holds, 1 with what is wrong.
"""
import collections
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
PICTURES = ROOT / "docs" / "pictures"
COUNTS = "pictures.json"
README = ROOT / "README.md"
# A committed picture is at most this wide: the repository's page shows it at about this width,
# and the pictures together stay a few hundred kilobytes.
WIDTH = 900
COLOURS = 32
# The coarse comparison: pictures cut into cells GRID across, each cell inked when a line or text
# of the picture passes through it (darker than INK). Two pictures look alike when their shapes
# differ by less than 2 % and at most 2 % of their cells differ in ink: a line drawn elsewhere
# or left out changes a row of cells, a text or a line moved a little a few.
GRID = 48
INK = 0.3
SHAPE_TOLERANCE = 0.02
CELLS_OFF = 0.02


def fail(message):
    print(message)
    return 1


def readme_pictures():
    """The pictures the README shows, as written in it (relative paths)."""
    text = README.read_text(encoding="utf-8")
    return re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", text)


def demo_list(demo, name):
    path = demo / name
    if not path.is_file():
        return None
    return [line for line in path.read_text(encoding="utf-8").splitlines() if line.strip()]


def drawn_pictures(demo):
    """{picture: the file it shows} as the demo wrote them."""
    lines = demo_list(demo, "pictures.txt")
    if lines is None:
        return None
    return dict(line.split("\t", 1) for line in lines if "\t" in line)


def check_drawings(demo):
    """What is wrong with the demo's checks: drawings it wrote and did not check."""
    checked = demo_list(demo, "checked.txt")
    if checked is None:
        return [f"{demo}/checked.txt is missing: has the demo run?"]
    written = sorted(str(p.relative_to(demo)) for p in demo.rglob("*.dxf")
                     if not p.relative_to(demo).parts[0] == "user")
    problems = [f"the demo wrote {name} and did not check it" for name in written
                if name not in checked]
    problems += [f"the demo says it checked {name}, which is not in {demo}" for name in checked
                 if name not in written]
    if not written:
        problems.append(f"{demo} holds no drawing")
    return problems


def shows(path):
    """What a file holds that its picture shows: a drawing's model-space entities by type, an SVG
    canvas's elements by kind, a print's pages and the words of its first page."""
    suffix = path.suffix.lower()
    if suffix == ".dxf":
        from ezdxf import recover
        doc, _ = recover.readfile(str(path))
        return dict(sorted(collections.Counter(e.dxftype() for e in doc.modelspace()).items()))
    if suffix == ".svg":
        import xml.etree.ElementTree as ET
        tags = collections.Counter(el.tag.rsplit("}", 1)[-1] for el in ET.parse(path).iter())
        return dict(sorted(tags.items()))
    if suffix == ".pdf":
        info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True, check=True)
        pages = int(re.search(r"^Pages:\s+(\d+)", info.stdout, re.M).group(1))
        text = subprocess.run(["pdftotext", "-f", "1", "-l", "1", str(path), "-"],
                              capture_output=True, text=True, check=True).stdout
        return {"pages": pages, "words on page 1": len(text.split())}
    raise ValueError(f"no count for a {suffix} file")


def committed_form(source):
    """The picture as it is committed: at most WIDTH wide, in COLOURS colours."""
    from PIL import Image, ImageFilter
    image = Image.open(source).convert("RGB")
    if image.width > WIDTH:
        # The checker draws lines a pixel wide on pictures 2400 pixels across: made a third as
        # large they would fade to a pale grey, so they are drawn three pixels wide first.
        if image.width >= 2 * WIDTH:
            image = image.filter(ImageFilter.MinFilter(3))
        height = max(1, round(image.height * WIDTH / image.width))
        image = image.resize((WIDTH, height), Image.LANCZOS)
    return image.quantize(colors=COLOURS, method=Image.Quantize.FASTOCTREE,
                          dither=Image.Dither.NONE)


def grid(image):
    """The cells of the picture that hold ink, row by row, and its height over width."""
    grey = image.convert("L")
    rows = max(1, round(grey.height * GRID / grey.width))
    inked = []
    for row in range(rows):
        for column in range(GRID):
            box = (column * grey.width // GRID, row * grey.height // rows,
                   max((column + 1) * grey.width // GRID, column * grey.width // GRID + 1),
                   max((row + 1) * grey.height // rows, row * grey.height // rows + 1))
            darkest = grey.crop(box).getextrema()[0]
            inked.append(1 - darkest / 255 > INK)
    return inked, grey.height / grey.width


def unlike(committed, fresh):
    """'' when the two pictures look alike, else how they differ."""
    (a, shape_a), (b, shape_b) = grid(committed), grid(fresh)
    if abs(shape_a - shape_b) > SHAPE_TOLERANCE * max(shape_a, shape_b) or len(a) != len(b):
        return f"its shape changed (height/width {shape_a:.3f} committed, {shape_b:.3f} now)"
    off = sum(1 for x, y in zip(a, b) if x != y) / len(a)
    if off > CELLS_OFF:
        return f"it looks different ({off:.1%} of its cells are inked otherwise)"
    return ""


def picture_name(shown):
    """docs/pictures/NAME.png as the README writes it: NAME.png, else None."""
    match = re.fullmatch(r"docs/pictures/([^/]+\.png)", shown)
    return match.group(1) if match else None


def check_pictures(demo, pictures=PICTURES, only=None):
    """What is wrong with the README's pictures as kept in `pictures` (with `only`, with that one
    of them)."""
    from PIL import Image
    problems = []
    drawn = drawn_pictures(demo)
    if drawn is None:
        return [f"{demo}/pictures.txt is missing: has the demo run?"]
    kept = pictures / COUNTS
    counts = json.loads(kept.read_text(encoding="utf-8")) if kept.is_file() else {}
    shown = readme_pictures()
    if not shown:
        problems.append("the README shows no picture")
    for path in shown:
        name = picture_name(path)
        if only and name != only:
            continue
        if not name:
            problems.append(f"the README shows {path}, which is no picture of docs/pictures/")
            continue
        if name not in drawn:
            problems.append(f"the README shows {path}, a picture the demo does not draw")
            continue
        if not (pictures / name).is_file() or name not in counts:
            problems.append(f"{path} is not made yet")
            continue
        behind = demo / drawn[name]
        now = shows(behind)
        then = counts[name]["shows"]
        if counts[name]["from"] != drawn[name] or now != then:
            changed = sorted(k for k in set(now) | set(then) if now.get(k) != then.get(k))
            problems.append(f"{path} shows {counts[name]['from']} as it was: now "
                            + ", ".join(f"{k} {then.get(k, 0)} -> {now.get(k, 0)}"
                                        for k in changed))
        why = unlike(Image.open(pictures / name), committed_form(demo / name))
        if why:
            problems.append(f"{path} is not what the demo draws now: {why}")
    stale = [] if only else sorted(set(counts) - {picture_name(p) for p in shown})
    problems += [f"docs/pictures/{name} is kept but the README does not show it" for name in stale]
    if problems:
        problems.append("`make pictures` makes them again from the demo")
    return problems


def make_pictures(demo, pictures=PICTURES):
    drawn = drawn_pictures(demo)
    if drawn is None:
        return fail(f"{demo}/pictures.txt is missing: run the demo first (`make pictures` does)")
    pictures.mkdir(parents=True, exist_ok=True)
    counts = {}
    for path in readme_pictures():
        name = picture_name(path)
        if not name or name not in drawn:
            return fail(f"the README shows {path}, which is no picture the demo draws")
        committed_form(demo / name).save(pictures / name, optimize=True)
        counts[name] = {"from": drawn[name], "shows": shows(demo / drawn[name])}
    for old in pictures.glob("*.png"):
        if old.name not in counts:
            old.unlink()
    (pictures / COUNTS).write_text(json.dumps(counts, indent=1, ensure_ascii=False) + "\n",
                                   encoding="utf-8")
    size = sum((pictures / name).stat().st_size for name in counts)
    print(f"{len(counts)} pictures in {pictures}, {size // 1024} KB in all.")
    return 0


def self_test(build):
    """Both checks fail on copies of the demo's folder that were changed: a line added to the
    drawing behind the README's first picture of a drawing, that picture replaced by one of
    another drawing, and drawn upside down, and a drawing the demo did not check."""
    demo = build / "demo"
    if check_drawings(demo):
        return fail("the demo's own folder does not pass; the self-test needs one that does")
    # Pictures made from the demo as it is now, whether or not the committed ones still are.
    made = pathlib.Path(tempfile.mkdtemp(prefix="demo-pictures-"))
    try:
        if make_pictures(demo, made) or check_pictures(demo, made):
            return fail("pictures made from the demo's folder do not pass its check")
        return changes_fail(demo, made)
    finally:
        shutil.rmtree(made)


def changes_fail(demo, made):
    """Each change of a copy of the demo's folder fails the check it is meant for."""
    import ezdxf
    drawn = drawn_pictures(demo)
    # The README's first picture of a drawing, and a picture of another file to put in its place.
    shown = [picture_name(p) for p in readme_pictures()]
    first = next(n for n in shown if drawn[n].endswith(".dxf"))
    # Of another shape, so that the shape is what tells them apart.
    other = next(n for n in drawn if drawn[n] != drawn[first] and n.endswith(".png") and
                 grid(committed_form(demo / n))[1] != grid(committed_form(demo / first))[1])
    drawing = drawn[first]

    def line_more(copy):
        doc = ezdxf.readfile(copy / drawing)
        doc.modelspace().add_line((0, 0), (100, 100))
        doc.saveas(copy / drawing)

    def upside_down(copy):
        from PIL import Image, ImageOps
        ImageOps.flip(Image.open(copy / first)).save(copy / first)

    # The whole check ran above; each change is checked on the picture it touches.
    def check_first(copy):
        return check_pictures(copy, made, only=first)

    cases = [
        ("a drawing with a line more", line_more, check_first,
         f"docs/pictures/{first} shows {drawing} as it was: now "),
        ("a picture of another drawing", lambda copy: shutil.copy(copy / other, copy / first),
         check_first, f"docs/pictures/{first} is not what the demo draws now: its shape"),
        ("a picture drawn upside down", upside_down, check_first,
         f"docs/pictures/{first} is not what the demo draws now: it looks different"),
        ("a drawing nobody checked",
         lambda copy: shutil.copy(copy / drawing, copy / "ungeprueft.dxf"), check_drawings,
         "the demo wrote ungeprueft.dxf and did not check it"),
    ]
    failures = []
    for case, change, check, said in cases:
        with tempfile.TemporaryDirectory(prefix="demo-outputs-") as tmp:
            copy = pathlib.Path(tmp) / "demo"
            shutil.copytree(demo, copy, ignore=shutil.ignore_patterns("user"))
            change(copy)
            problems = check(copy)
            print(f"{case}:\n  " + "\n  ".join(problems or ["(nothing found)"]))
            if not any(said in p for p in problems):
                failures.append(f"{case}: the check did not say \"{said}\"")
    print("\n".join(failures)
          or f"Both checks pass the demo's folder and fail each of {len(cases)} changes.")
    return 1 if failures else 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("checked", "pictures", "make-pictures",
                                                 "self-test"):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build = pathlib.Path(sys.argv[2]).resolve()
    demo = build / "demo"
    if sys.argv[1] == "make-pictures":
        return make_pictures(demo)
    if sys.argv[1] == "self-test":
        return self_test(build)
    problems = check_drawings(demo) if sys.argv[1] == "checked" else check_pictures(demo)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    if sys.argv[1] == "checked":
        print(f"The demo checked every drawing it wrote: {len(set(demo_list(demo, 'checked.txt')))}.")
    else:
        print(f"The README's {len(readme_pictures())} pictures show what the demo makes.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
