#!/usr/bin/python3
"""Writes the files the shipped hygiene and sprinkler catalogues name: pictures, data sheets and
the 2D and 3D drawings of stations, sensors and sprinkler heads.

Usage: /usr/bin/python3 scripts/make-equipment-catalogues.py data/Data

Each catalogue's material data (Mmd/Hygiene.mmd or Mmd/Sprinkler.mmd under data/Data/Kataloge) is
read, so that the files and the tables cannot drift apart. A selection row names its data sheet
(field 4, ".pdf" added without a dot, under PDF/), its picture (field 6, under Bilder/) and its 2D
and 3D drawings (fields 7 and 8, under 2D/ and 3D/); a sensor names its drawing (field 1, under
2D/ and 3D/). The manufacturer's logo is the LOGIK row's second value of field 1, else the
string table's HERSTELLERLOGO. A station picture also comes in the variants that show sensors
ticked in the hygiene assistant ("_T1_Q2_Q3": slot 1 a kind-1 sensor, slots 2 and 3 kind 2).
"""
import glob
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blockfiles import box, write_block  # noqa: E402

W, H = 120, 90


def bmp(path, draw):
    """A 24-bit picture W x H; draw(px) fills px[y][x] = (r, g, b), y downwards."""
    px = [[(255, 255, 255)] * W for _ in range(H)]
    draw(px)
    stride = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for r, g, b in px[y]:
            row += bytes((b, g, r))
        data += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def fill(px, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(H - 1, y1) + 1):
        for x in range(max(0, x0), min(W - 1, x1) + 1):
            px[y][x] = colour


def picture(seed, marks):
    """A product picture: a frame, a body in the catalogue's colour and one mark per sensor."""
    tone = (40 + seed * 37 % 160, 90 + seed * 53 % 120, 160 + seed * 29 % 90)

    def draw(px):
        fill(px, 0, 0, W - 1, 0, (0, 0, 0))
        fill(px, 0, H - 1, W - 1, H - 1, (0, 0, 0))
        fill(px, 0, 0, 0, H - 1, (0, 0, 0))
        fill(px, W - 1, 0, W - 1, H - 1, (0, 0, 0))
        fill(px, 35, 15, 85, 75, tone)
        for k, kind in enumerate(marks):
            colour = (200, 40, 40) if kind == "T" else (40, 120, 220)
            fill(px, 10 + 36 * k, 80, 30 + 36 * k, 86, colour)

    return draw


def pdf(path, title):
    """A one-page data sheet with its title."""
    text = title.encode("latin-1", "replace")
    stream = b"BT /F1 18 Tf 72 770 Td (" + text + b") Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += str(n).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 " + str(len(objects) + 1).encode() + b"\n0000000000 65535 f \n"
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size " + str(len(objects) + 1).encode() + b" /Root 1 0 R >>\n"
    out += b"startxref\n" + str(xref).encode() + b"\n%%EOF\n"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


def point(msp, tag, x, y, height=10.0):
    """A connection point: an attribute definition that is not shown."""
    msp.add_attdef(tag, (x, y), dxfattribs={"height": height, "flags": 1})


def station(three_d):
    """A wall station 400 wide and 600 high standing on its insertion point. Its pipes leave the
    foot: cold water "KW1" 100 left of the insertion point, warm water "WW1" under it and
    circulation "ZK1" 100 right of it; the control lines to the sensors leave its sides ("ST1"
    left, "ST2" and "ST3" right); the cable label "KBZ" stands above it."""
    def draw(msp):
        if three_d:
            box(msp, -200, 200, 0, 150, 0, 600)
        else:
            msp.add_lwpolyline([(-200, 0), (200, 0), (200, 600), (-200, 600)], close=True)
            msp.add_line((-200, 0), (200, 600))
            msp.add_line((-200, 600), (200, 0))
        for tag, x in (("KW1", -100), ("WW1", 0), ("ZK1", 100)):
            point(msp, tag, x, 0)
        for tag, x, y in (("ST1", -200, 450), ("ST2", 200, 450), ("ST3", 200, 350)):
            point(msp, tag, x, y)
        msp.add_attdef("KBZ", (-40, 620), dxfattribs={"height": 60})
    return draw


def sensor(letter, three_d):
    """A sensor in plotted millimetres: a circle of radius 2 with its letter (T temperature, Q
    flow), set into a pipe between "P1" and "P2" on its left and right; its cable leaves at "P3"
    on top, below its cable label "KBZ"."""
    def draw(msp):
        msp.add_circle((0, 0, 0), 2)
        msp.add_text(letter, dxfattribs={"height": 2, "insert": (-0.6, -1)})
        if three_d:
            msp.add_line((0, 0, 0), (0, 0, 4))
        for tag, x, y in (("P1", -2, 0), ("P2", 2, 0), ("P3", 0, 2)):
            point(msp, tag, x, y, 0.1)
        msp.add_attdef("KBZ", (-1, 2.5), dxfattribs={"height": 1.5})
    return draw


def head(kind, three_d):
    """A sprinkler head in plan: a circle of radius 50 with a cross (a side-wall head a half
    circle); in 3D with the deflector 60 below the insertion point."""
    def draw(msp):
        if kind == "side":
            msp.add_arc((0, 0), 50, 180, 360)
            msp.add_line((-50, 0), (50, 0))
        else:
            msp.add_circle((0, 0, 0), 50)
            msp.add_line((-35, -35), (35, 35))
            msp.add_line((-35, 35), (35, -35))
        if three_d:
            msp.add_line((0, 0, 0), (0, 0, -60))
            msp.add_circle((0, 0, -60), 30)
    return draw


def rows(mmd):
    """The material data as (table, parent, caption, rows of cells)."""
    tables = []
    with open(mmd, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("TABLE "):
                parts = line.split(" ")
                tables.append([parts[1], parts[2] if len(parts) > 2 else "", "", []])
            elif line.startswith("ROW ") and tables:
                tables[-1][3].append(line[4:].split("|"))
    return tables


def named(value, ext):
    return value if "." in value else value + ext


def catalogue(folder, seed):
    mmd = glob.glob(os.path.join(folder, "Mmd", "*.mmd"))[0]
    mmd_dir = os.path.dirname(mmd)
    tables = rows(mmd)
    sprinkler = os.path.basename(mmd) == "Sprinkler.mmd"
    logo = ""
    for name, parent, _caption, cells in tables:
        if name == "LOGIK" and cells and len(cells[0]) > 1 and ";" in cells[0][1]:
            logo = cells[0][1].split(";")[1]
        if name == "StringTable":
            for row in cells:
                if row[0] == "HERSTELLERLOGO" and not logo:
                    logo = row[1]
    if logo:
        bmp(os.path.join(mmd_dir, "Bilder", logo), picture(seed + 7, []))
    sensor_marks = []
    for name, parent, _caption, cells in tables:
        if name == "SENSOR":
            for row in cells[1:]:
                sensor_marks.append(["T" if kind == "1" else "Q" for kind in row[2].split(";")])
    for name, parent, _caption, cells in tables:
        if name == "SENSOR":
            for row in cells[1:]:
                drawings = row[1].split(";")
                for k, drawing in enumerate(drawings):
                    if not drawing:
                        continue
                    letter = "Q" if drawing.endswith("_Q") else "T"
                    for sub, three_d in (("2D", False), ("3D", True)):
                        write_block(os.path.join(mmd_dir, sub, named(drawing, ".dxf")),
                                    sensor(letter, three_d))
        if not name.startswith("AUSWAHL") or not cells:
            continue
        row = cells[0] + [""] * 11
        title = row[0]
        if row[4]:
            pdf(os.path.join(mmd_dir, "PDF", named(row[4], ".pdf")), "Datenblatt " + title)
        if row[6]:
            path = os.path.join(mmd_dir, "Bilder", row[6])
            bmp(path, picture(seed + len(title), []))
            if not sprinkler and sensor_marks:
                stem, ext = os.path.splitext(path)
                for marks in sensor_marks[:1]:
                    # Every slot ticked, and only the mandatory second one.
                    full = "".join("_%s%d" % (m, i + 1) for i, m in enumerate(marks))
                    bmp(stem + full + ext, picture(seed + len(title), marks))
                    if len(marks) > 1:
                        bmp(stem + "_%s2" % marks[1] + ext, picture(seed + len(title), [marks[1]]))
        for field, sub, three_d in ((7, "2D", False), (8, "3D", True)):
            if not row[field]:
                continue
            path = os.path.join(mmd_dir, sub, named(row[field], ".dxf").replace(".dwg", ".dxf"))
            if sprinkler:
                kind = "side" if "SEITENWAND" in row[field] else "round"
                write_block(path, head(kind, three_d))
            else:
                write_block(path, station(three_d))


def main(data):
    folders = sorted(glob.glob(os.path.join(data, "Kataloge", "* Hygiene")) +
                     glob.glob(os.path.join(data, "Kataloge", "* Sprinkler")))
    for seed, folder in enumerate(folders):
        catalogue(folder, seed * 11)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data")
