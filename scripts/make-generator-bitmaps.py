#!/usr/bin/python3
"""Writes the button bitmaps of the planning tools module (PNG, 24 x 24, RGBA).

Usage: /usr/bin/python3 scripts/make-generator-bitmaps.py plantools/res/Bitmaps

The module's bitmaps are files named after their resource id. The drainage generator shows
  2002  undo: an arrow bending back to the left,
  2003  redo: the same arrow bending to the right,
  1149  a small table with a head row, for choosing a runoff coefficient from the table.
The shapes are drawn here from lines and discs so that the files can be made again at any time.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 24
CLEAR = (0, 0, 0, 0)
ARROW = (30, 90, 170, 255)
FRAME = (60, 60, 60, 255)
HEAD = (120, 160, 210, 255)
CELL = (255, 255, 255, 255)


def blank():
    return [[CLEAR for _ in range(SIZE)] for _ in range(SIZE)]


def disc(img, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = colour


def line(img, x0, y0, x1, y1, width, colour):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
    for i in range(steps + 1):
        t = i / steps
        disc(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour)


def triangle(img, a, b, c, colour):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            s1, s2, s3 = side(a, b, px, py), side(b, c, px, py), side(c, a, px, py)
            if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                img[y][x] = colour


def undo_arrow(mirror):
    """A half circle open downwards from the right to the left, its head at the lower left."""
    img = blank()
    cx, cy, r = 12.0, 13.0, 6.5
    previous = None
    for i in range(0, 181, 6):
        a = math.radians(i)
        p = (cx + r * math.cos(a), cy - r * math.sin(a))
        if previous:
            line(img, previous[0], previous[1], p[0], p[1], 2.6, ARROW)
        previous = p
    # The right end runs down a little, the left end carries the head pointing down.
    line(img, cx + r, cy, cx + r, cy + 5, 2.6, ARROW)
    triangle(img, (cx - r - 4.5, cy - 0.5), (cx - r + 4.5, cy - 0.5), (cx - r, cy + 6.5), ARROW)
    if mirror:
        img = [list(reversed(row)) for row in img]
    return img


def table():
    img = blank()
    left, top, right, bottom = 2, 4, 21, 19
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            img[y][x] = HEAD if y <= top + 3 else CELL
    for x in (left, 9, 15, right):
        for y in range(top, bottom + 1):
            img[y][x] = FRAME
    for y in (top, top + 4, top + 9, bottom):
        for x in range(left, right + 1):
            img[y][x] = FRAME
    return img


def png(img):
    raw = b"".join(b"\x00" + b"".join(bytes(px) for px in row) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, img in (("2002", undo_arrow(False)), ("2003", undo_arrow(True)), ("1149", table())):
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(img))


if __name__ == "__main__":
    main()
