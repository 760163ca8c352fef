#!/usr/bin/python3
"""Writes the bitmaps of the planning tools module (PNG, RGBA; buttons 24 x 24).

Usage: /usr/bin/python3 scripts/make-generator-bitmaps.py plantools/res/Bitmaps

The module's bitmaps are files named after their resource id. The drainage generator shows
  2002  undo: an arrow bending back to the left,
  2003  redo: the same arrow bending to the right,
  1149  a small table with a head row, for choosing a runoff coefficient from the table;
the roof assistant shows 1149 too and
  1147  a dashed outline with a pointer on its corner, for picking an area from the drawing,
  1146  the box gutter's cross-section (160 x 100) with its bottom width b, side-wall angle a,
        height h and the slope J along it;
the U-net dialog shows
  1150  a U-net (160 x 120): the riser H1 and at its top the legs L1 and L2 with their outlets,
        the corners cut by chamfers F.
the current-path palette shows the four terminals of its switches, each at the foot of its
path's vertical line:
  1088  an open circle,  1089  a circle with a stroke,  1090  a square,  1091  a square with a
        stroke.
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


def blank(width=SIZE, height=SIZE, colour=CLEAR):
    return [[colour for _ in range(width)] for _ in range(height)]


def disc(img, cx, cy, r, colour):
    for y in range(max(0, int(cy - r) - 1), min(len(img), int(cy + r) + 2)):
        for x in range(max(0, int(cx - r) - 1), min(len(img[0]), int(cx + r) + 2)):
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

    for y in range(len(img)):
        for x in range(len(img[0])):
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


def pick_area():
    """A dashed four-cornered outline, a pointer at its lower right corner."""
    img = blank()
    corners = [(3, 4), (17, 3), (19, 15), (4, 18)]
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        for i in range(0, 8, 2):
            a, b = i / 8, (i + 1) / 8
            line(img, x0 + (x1 - x0) * a, y0 + (y1 - y0) * a, x0 + (x1 - x0) * b,
                 y0 + (y1 - y0) * b, 1.6, FRAME)
    triangle(img, (13, 11), (23, 17), (17, 19), ARROW)
    line(img, 18, 17, 22, 22, 2.0, ARROW)
    return img


# Strokes of the four letters in a box 4 wide and 6 high, top left at (0, 0).
LETTERS = {
    'b': [(0, 0, 0, 6), (0, 3, 3, 3), (3, 3, 4, 4), (4, 4, 4, 5), (4, 5, 3, 6), (3, 6, 0, 6)],
    'a': [(0, 3, 3, 3), (3, 3, 4, 4), (4, 4, 4, 6), (4, 4.5, 1, 4.5), (1, 4.5, 0, 5.2),
          (0, 5.2, 1, 6), (1, 6, 4, 6)],
    'h': [(0, 0, 0, 6), (0, 3, 3, 3), (3, 3, 4, 4), (4, 4, 4, 6)],
    'J': [(1, 0, 4, 0), (3, 0, 3, 5), (3, 5, 2, 6), (2, 6, 1, 6), (1, 6, 0, 5)],
    'H': [(0, 0, 0, 6), (4, 0, 4, 6), (0, 3, 4, 3)],
    'L': [(0, 0, 0, 6), (0, 6, 4, 6)],
    'F': [(0, 0, 0, 6), (0, 0, 4, 0), (0, 3, 3, 3)],
    '1': [(1, 1, 2.5, 0), (2.5, 0, 2.5, 6)],
    '2': [(0, 1, 1, 0), (1, 0, 3, 0), (3, 0, 4, 1), (4, 1, 4, 2), (4, 2, 0, 6), (0, 6, 4, 6)],
}


def letter(img, ch, x, y, scale, colour):
    for x0, y0, x1, y1 in LETTERS[ch]:
        line(img, x + x0 * scale, y + y0 * scale, x + x1 * scale, y + y1 * scale, 1.6, colour)


def gutter_section():
    """The trough cut across: its floor b wide, walls leaning out by a, h deep; J along it."""
    width, height = 160, 100
    img = blank(width, height, CELL)
    left, right, top, bottom, lean = 50, 110, 22, 78, 14
    wall = (90, 90, 90, 255)
    # The trough: floor, the two leaning walls, the rims.
    line(img, left, bottom, right, bottom, 3, wall)
    line(img, left, bottom, left - lean, top, 3, wall)
    line(img, right, bottom, right + lean, top, 3, wall)
    line(img, left - lean - 12, top, left - lean, top, 3, wall)
    line(img, right + lean, top, right + lean + 12, top, 3, wall)
    # b under the floor, h beside the trough, a between the left wall and the vertical.
    line(img, left, bottom + 8, right, bottom + 8, 1.5, ARROW)
    for x in (left, right):
        line(img, x, bottom + 4, x, bottom + 12, 1.5, ARROW)
    letter(img, 'b', 78, bottom + 11, 1.6, ARROW)
    line(img, right + lean + 20, top, right + lean + 20, bottom, 1.5, ARROW)
    for y in (top, bottom):
        line(img, right + lean + 16, y, right + lean + 24, y, 1.5, ARROW)
    letter(img, 'h', right + lean + 26, 44, 1.6, ARROW)
    line(img, left, bottom, left, top + 6, 1.5, FRAME)
    for i in range(0, 7):
        t0, t1 = math.radians(90 + i * 2), math.radians(90 + (i + 1) * 2)
        line(img, left + 40 * math.cos(t0), bottom - 40 * math.sin(t0), left + 40 * math.cos(t1),
             bottom - 40 * math.sin(t1), 1.5, FRAME)
    letter(img, 'a', left + 4, bottom - 46, 1.6, FRAME)
    # The slope along the trough: an arrow falling to the right over it, marked J.
    line(img, 60, 10, 100, 16, 1.4, ARROW)
    triangle(img, (100, 12), (100, 20), (106, 17), ARROW)
    letter(img, 'J', 66, 0.5, 1.4, ARROW)
    return img


def text(img, word, x, y, scale, colour):
    for i, ch in enumerate(word):
        letter(img, ch, x + i * 6 * scale, y, scale, colour)


def u_net():
    """The riser standing in the middle, the two legs at its top, outlets leaving them."""
    width, height = 160, 120
    img = blank(width, height, CELL)
    pipe = (40, 110, 190, 255)
    cx, top, bottom, left, right, cut = 80, 40, 110, 22, 138, 7
    # The riser with its chamfered foot coming in from the left, the top corner cut to leg 1.
    line(img, cx - 2 * cut, bottom, cx, bottom - cut, 3, pipe)
    line(img, cx, bottom - cut, cx, top + cut, 3, pipe)
    line(img, cx, top + cut, cx + cut, top, 3, pipe)
    line(img, cx + cut, top, right - cut, top, 3, pipe)
    # Leg 2 branches off below the top.
    line(img, cx, top + 2 * cut, cx - 2 * cut, top, 3, pipe)
    line(img, cx - 2 * cut, top, left + cut, top, 3, pipe)
    # The outlets at the legs' ends, drawn slanting away.
    for x0, sign in ((right - cut, 1), (left + cut, -1)):
        line(img, x0, top, x0 + sign * cut, top + cut, 3, pipe)
        line(img, x0 + sign * cut, top + cut, x0 + sign * (cut + 12), top + cut + 12, 3, pipe)
    # The measures: H1 beside the riser, L1 and L2 over the legs, F at the foot's chamfer.
    line(img, cx + 14, top, cx + 14, bottom, 1.4, FRAME)
    for y in (top, bottom):
        line(img, cx + 10, y, cx + 18, y, 1.4, FRAME)
    text(img, 'H1', cx + 20, 72, 1.6, FRAME)
    line(img, left + cut, top - 14, right - cut, top - 14, 1.4, FRAME)
    for x in (left + cut, cx, right - cut):
        line(img, x, top - 18, x, top - 10, 1.4, FRAME)
    text(img, 'L1', 100, top - 30, 1.6, FRAME)
    text(img, 'L2', 42, top - 30, 1.6, FRAME)
    letter(img, 'F', cx - 2 * cut - 12, bottom - 18, 1.6, ARROW)
    return img


def terminal(kind):
    """A terminal of a current path (1 to 4) under its vertical line."""
    img = blank()
    line(img, 12, 2, 12, 9, 1.6, FRAME)
    if kind in (1, 2):
        for i in range(0, 360, 10):
            a, b = math.radians(i), math.radians(i + 10)
            line(img, 12 + 5 * math.cos(a), 14 + 5 * math.sin(a), 12 + 5 * math.cos(b),
                 14 + 5 * math.sin(b), 1.6, FRAME)
    else:
        for x0, y0, x1, y1 in ((7, 9, 17, 9), (17, 9, 17, 19), (17, 19, 7, 19), (7, 19, 7, 9)):
            line(img, x0, y0, x1, y1, 1.6, FRAME)
    if kind in (2, 4):
        line(img, 5, 21, 19, 7, 1.6, ARROW)
    return img


def png(img):
    raw = b"".join(b"\x00" + b"".join(bytes(px) for px in row) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", len(img[0]), len(img), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, img in (("2002", undo_arrow(False)), ("2003", undo_arrow(True)), ("1149", table()),
                      ("1147", pick_area()), ("1146", gutter_section()), ("1150", u_net()),
                      ("1088", terminal(1)), ("1089", terminal(2)), ("1090", terminal(3)),
                      ("1091", terminal(4))):
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(img))


if __name__ == "__main__":
    main()
