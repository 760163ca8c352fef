#!/usr/bin/python3
"""Writes the scheme sheet's title block (DXF, R2000, paper millimetres) and the head logo (BMP).

Usage: /usr/bin/python3 scripts/make-sheet-data.py data/Data

The title block's base point is its lower right corner: the sheet inserts it there, in the
frame's lower right corner. Its two points mark the box the head logo is fitted into.
"""
import os
import struct
import sys

import ezdxf

WIDTH = 180.0
HEIGHT = 55.0
# (tag, prompt, label, y of the baseline)
FIELDS = [
    ("PROJEKT", "Projekt", "Projekt:", 45.0),
    ("BAUHERR", "Bauherr", "Bauherr:", 38.0),
    ("PLANINHALT", "Planinhalt", "Planinhalt:", 27.0),
    ("FIRMA", "Firma", "Firma:", 20.0),
    ("BEARBEITER", "Bearbeiter", "Bearbeiter:", 13.0),
    ("DATUM", "Datum", "Datum:", 6.0),
]


def title_block(path):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    left = -WIDTH
    corners = [(left, 0), (0, 0), (0, HEIGHT), (left, HEIGHT)]
    for a, b in zip(corners, corners[1:] + corners[:1]):
        msp.add_line(a, b)
    msp.add_line((left, 34), (0, 34))
    msp.add_line((-62, 34), (-62, HEIGHT))
    # The logo's box, right of the project lines.
    msp.add_point((-60, 36))
    msp.add_point((-2, 53))
    for tag, prompt, label, y in FIELDS:
        msp.add_text(label, dxfattribs={"height": 2.0, "insert": (left + 3, y)})
        msp.add_attdef(tag, insert=(left + 25, y), dxfattribs={"height": 3.0, "prompt": prompt})
    doc.saveas(path)


def head_logo(path, width=120, height=40):
    """A two-coloured 24-bit picture: a blue band with a white bar."""
    row = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            bar = 12 <= y < 28 and 10 <= x < width - 10
            line += bytes((255, 255, 255)) if bar else bytes((160, 80, 20))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    data = sys.argv[1]
    title_block(os.path.join(data, "Labels", "Schriftfeld_Handwerker.dxf"))
    head_logo(os.path.join(data, "PrintLayouts", "HeadLogo.bmp"))


if __name__ == "__main__":
    main()
