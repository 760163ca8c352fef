#!/usr/bin/python3
"""Compares a drawing saved by the host with the file it was read from, using ezdxf.

Usage: /usr/bin/python3 compare_dxf.py ORIGINAL SAVED
Exit 0: the saved file opens strictly, audits clean and holds what the original holds.
Exit 1: differences, one per line. Exit 2: the saved file cannot be read.
"""
import re
import sys
from collections import Counter

import ezdxf
from ezdxf import recover

original_path, saved_path = sys.argv[1], sys.argv[2]
try:
    saved = ezdxf.readfile(saved_path)
except Exception as e:  # anything that stops the strict reader makes the file unusable
    print(f"UNREADABLE strict: {type(e).__name__}: {e}")
    sys.exit(2)
try:
    original, _ = recover.readfile(original_path)
except Exception:  # the recover loader takes no binary DXF; the strict one does
    original = ezdxf.readfile(original_path)

problems = []
auditor = saved.audit()
problems += [f"audit error [{e.code}] {e.message}" for e in auditor.errors]


def names(table):
    return sorted(r.dxf.name.upper() for r in table)


for what in ("layers", "linetypes", "styles", "dimstyles"):
    a, b = names(getattr(original, what)), names(getattr(saved, what))
    missing = sorted(set(a) - set(b))
    if missing:
        problems.append(f"{what} missing: {missing[:8]}")
def defined_blocks(path):
    """Names of the blocks the file itself defines; None for a binary file."""
    data = open(path, "rb").read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return None
    lines = [l.strip() for l in data.split(b"\n")]
    names = set()
    for i in range(0, len(lines) - 3, 2):
        if lines[i] == b"0" and lines[i + 1] == b"BLOCK":
            for j in range(i + 2, len(lines) - 1, 2):
                if lines[j] == b"0":
                    break
                if lines[j] == b"2":
                    names.add(lines[j + 1].decode("utf-8", errors="replace").upper())
                    break
    return names


blocks_a = sorted(b.name.upper() for b in original.blocks)
blocks_b = sorted(b.name.upper() for b in saved.blocks)
# ezdxf makes the arrow blocks of every dimension style when it reads a file before R2000: only
# what the original file defines must be in the saved one.
own_blocks = defined_blocks(original_path)
missing = sorted(set(blocks_a) - set(blocks_b))
if own_blocks is not None:
    missing = [b for b in missing if b in own_blocks]
if missing:
    problems.append(f"blocks missing: {missing[:8]}")


OLD_RELEASE = original.dxfversion <= "AC1009"


def xdata_of(e):
    if not e.xdata:
        return []
    out = []
    for app, tags in sorted(e.xdata.data.items()):
        # ezdxf turns the viewport data of files before R13 into attributes on loading.
        if OLD_RELEASE and e.dxftype() == "VIEWPORT" and app.upper() == "ACAD":
            continue
        out.append((app.upper(), [(t.code, str(t.value)) for t in tags]))
    return out


ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def plain(text):
    # "\U+00B0" and "°" are the same character; files of different releases use either.
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)


def text_of(e):
    t = e.dxftype()
    if t in ("TEXT", "ATTRIB", "ATTDEF"):
        return plain(e.dxf.get("text", ""))
    if t == "MTEXT":
        return plain(e.text)
    return None


def details(e):
    """What a save must keep beyond type and text, for the kinds that have more."""
    t = e.dxftype()
    out = [t, e.dxf.get("transparency")]
    if t == "POLYLINE":
        out.append(e.get_mode())
    elif t == "INSERT":
        out += [e.dxf.get("row_count", 1), e.dxf.get("column_count", 1)]
    elif t == "MTEXT":
        out += [round(e.dxf.get("line_spacing_factor", 1.0), 9), round(e.dxf.get("char_height", 0), 9)]
        out += [round(c, 6) for c in e.dxf.get("insert", (0, 0, 0))]
    elif t == "HATCH":
        out += [e.has_gradient_data, len(e.paths)]
    elif t == "ATTRIB":
        out.append(e.dxf.get("lock_position", 0))
    return out


def content(entities):
    types = Counter()
    texts = []
    xdata = []
    more = []
    for e in entities:
        types[e.dxftype()] += 1
        more.append(details(e))
        t = text_of(e)
        if t is not None:
            texts.append(t)
        if e.dxftype() == "INSERT":
            for a in e.attribs:
                texts.append(plain(a.dxf.get("text", "")))
                xdata.append(xdata_of(a))
        xdata.append(xdata_of(e))
    return types, texts, xdata, more


def compare(label, a, b):
    ta, xa, da, ma = content(a)
    tb, xb, db, mb = content(b)
    for p, q in zip(ma, mb):
        if p != q:
            problems.append(f"{label}: {p} became {q}")
            break
    if ta != tb:
        diff = {k: (ta.get(k, 0), tb.get(k, 0)) for k in set(ta) | set(tb) if ta.get(k) != tb.get(k)}
        problems.append(f"{label}: entity counts differ {diff}")
    if xa != xb:
        for i, (p, q) in enumerate(zip(xa, xb)):
            if p != q:
                problems.append(f"{label}: text {i} differs {p!r} -> {q!r}")
                break
        else:
            problems.append(f"{label}: {len(xa)} texts became {len(xb)}")
    if da != db:
        problems.append(f"{label}: extended data differ")


# Texts byte for byte: every text, attribute and multiline text of the original (its values of
# groups 1, 2 and 3, a multiline text's chunks joined) stands in the saved file as it was spelled,
# but for the case of an escape's hex digits.
# A file saved in another kind (an old one as UTF-8) holds the same characters instead.
TEXT_KINDS = (b"TEXT", b"MTEXT", b"ATTRIB", b"ATTDEF")


def raw_texts(path):
    data = open(path, "rb").read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return None, None
    lines = [l[:-1] if l.endswith(b"\r") else l for l in data.split(b"\n")]
    unicode, found, kind, values = False, Counter(), None, []

    def flush():
        if kind == b"MTEXT":
            found[(kind, (b"".join(v for c, v in values),))] += 1
        elif kind in TEXT_KINDS:
            found[(kind, tuple(v for c, v in values))] += 1

    for i in range(0, len(lines) - 1, 2):
        try:
            code = int(lines[i])
        except ValueError:
            break
        value = lines[i + 1]
        if code == 1 and lines[i - 1].strip() == b"$ACADVER":
            unicode = value.strip() >= b"AC1021"
        if code == 0:
            flush()
            kind, values = value, []
        elif code in (1, 2, 3) and kind in TEXT_KINDS:
            # An escape's hex digits in either case are the same character.
            value = re.sub(rb"\\U\+[0-9A-Fa-f]{4}", lambda m: m.group(0).upper(), value)
            values.append((code, value))
    flush()
    return unicode, found


def characters(key, unicode):
    kind, values = key
    decoded = []
    for v in values:
        text = v.decode("utf-8") if unicode else v.decode("utf-8", errors="ignore")
        if not unicode:
            try:
                text = v.decode("utf-8")
            except UnicodeDecodeError:
                text = v.decode("cp1252", errors="replace")
        decoded.append(re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text))
    return kind, tuple(decoded)


unicode_a, texts_a = raw_texts(original_path)
unicode_b, texts_b = raw_texts(saved_path)
if texts_a is not None and texts_b is not None:
    if unicode_a != unicode_b:
        texts_a = Counter({characters(k, unicode_a): n for k, n in texts_a.items()})
        texts_b = Counter({characters(k, unicode_b): n for k, n in texts_b.items()})
    for key in list((texts_a - texts_b).keys())[:3]:
        problems.append(f"text spelled otherwise or lost: {key!r:.200}")


compare("model space", original.modelspace(), saved.modelspace())
layouts_b = {l.name.upper(): l for l in saved.layouts}
for layout in original.layouts:
    if layout.name.upper() == "MODEL":
        continue
    other = layouts_b.get(layout.name.upper())
    if other is None:
        problems.append(f"layout {layout.name!r} missing")
    else:
        compare(f"layout {layout.name!r}", layout, other)
saved_blocks = {b.name.upper(): b for b in saved.blocks}
for block in original.blocks:
    if block.name.upper().startswith(("*MODEL_SPACE", "*PAPER_SPACE")):
        continue
    other = saved_blocks.get(block.name.upper())
    if other is not None:
        compare(f"block {block.name!r}", block, other)

for p in problems:
    print("DIFF", p)
sys.exit(1 if problems else 0)
