#!/usr/bin/python3
"""Writes the blocks of the annotation tools as DXF (R2000, millimetres).

Usage: /usr/bin/python3 scripts/make-annotation-blocks.py data/Data

- Tools/Kreuzung: the pipe crossing: a half circle of diameter 1 bridging the gap from
  (-0.5,0) to (0.5,0) above the base point, with the hidden connection points P1 and P2 at the
  gap's ends, where the pipe it stands on is cut. KREUZUNG scales it by the crossing width, so
  the gap is that wide.
- Tools/KL1 .. KL4: the terminals of a row of current paths, 1.5 across round the base point,
  where the path's vertical line starts: an open circle, a circle with a stroke (a disconnect
  terminal), a square, a square with a stroke.
- Labels/VLeitungshoehe: the height label of scheme drawings: a line 12 long to the right of the
  base point with the attribute "H" (the height, 2.5 high) on it.
- Labels/OLeitungshoehe: the height label of plans: a triangle pointing down onto the base point
  with the attribute "H" (2.5 high) to its right.
- Tools/SLegende: the prepared legend of slot planning, below its top left base point where the
  title stands: four rows, each a frame 10 x 5 and its text 2.5 high, 10 apart: a wall slot
  (one diagonal), a wall opening (both diagonals), a slab opening (a circle in the frame), a slot
  to be closed again (filled grey).
"""
import os
import sys

from blockfiles import write_block


def hidden_point(msp, tag, at):
    point = msp.add_attdef(tag, at, dxfattribs={"height": 0.1})
    point.dxf.flags = 1
    point.dxf.prompt = tag


def crossing(msp):
    msp.add_arc((0, 0), 0.5, 0, 180)
    hidden_point(msp, "P1", (-0.5, 0))
    hidden_point(msp, "P2", (0.5, 0))


def terminal(kind):
    def draw(msp):
        if kind in (1, 2):
            msp.add_circle((0, 0), 0.75)
        else:
            msp.add_lwpolyline([(-0.75, -0.75), (0.75, -0.75), (0.75, 0.75), (-0.75, 0.75)],
                               close=True)
        if kind in (2, 4):
            msp.add_line((-1.0, -1.0), (1.0, 1.0))
    return draw


def height_attdef(msp, at):
    attdef = msp.add_attdef("H", at, dxfattribs={"height": 2.5})
    attdef.dxf.prompt = "Höhe"
    attdef.dxf.text = "0.00"


def scheme_height(msp):
    msp.add_line((0, 0), (12, 0))
    height_attdef(msp, (1, 0.75))


def plan_height(msp):
    msp.add_lwpolyline([(0, 0), (-1.25, 2.5), (1.25, 2.5)], close=True)
    height_attdef(msp, (2, 0))


def slot_legend(msp):
    rows = ("Wandschlitz", "Wanddurchbruch", "Deckendurchbruch", "Schlitz wieder verschließen")
    for i, text in enumerate(rows):
        y = -10.0 * (i + 1)
        msp.add_lwpolyline([(0, y - 2.5), (10, y - 2.5), (10, y + 2.5), (0, y + 2.5)],
                           close=True)
        if i == 0:
            msp.add_line((0, y - 2.5), (10, y + 2.5))
        elif i == 1:
            msp.add_line((0, y - 2.5), (10, y + 2.5))
            msp.add_line((0, y + 2.5), (10, y - 2.5))
        elif i == 2:
            msp.add_circle((5, y), 2.0)
        else:
            hatch = msp.add_hatch(color=8)
            hatch.paths.add_polyline_path([(0, y - 2.5), (10, y - 2.5), (10, y + 2.5),
                                           (0, y + 2.5)], is_closed=True)
        msp.add_text(text, dxfattribs={"height": 2.5, "insert": (15, y - 1.25)})


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/Data"
    write_block(os.path.join(root, "Tools", "Kreuzung.dxf"), crossing)
    for kind in range(1, 5):
        write_block(os.path.join(root, "Tools", "KL%d.dxf" % kind), terminal(kind))
    write_block(os.path.join(root, "Labels", "VLeitungshoehe.dxf"), scheme_height)
    write_block(os.path.join(root, "Labels", "OLeitungshoehe.dxf"), plan_height)
    write_block(os.path.join(root, "Tools", "SLegende.dxf"), slot_legend)


if __name__ == "__main__":
    main()
