#!/usr/bin/python3
"""Writes the frames of the position labels of installation-wall profiles as DXF (R2000,
millimetres).

Usage: /usr/bin/python3 scripts/make-label-blocks.py data/Data

- Labels/PosNrCircle: a circle of radius 2 round the base point.
- Labels/PosNrRect: a rectangle 6 wide and 3 high centred on the base point.

Both carry the attribute definition "POSNR" (the position text), centred on the base point with
text height 1.5: a label scales its frame by two thirds of the position text height, so the
text comes out at that height and the frame round it in proportion.
"""
import os
import sys

from blockfiles import write_block


def posnr(msp):
    # Middle-centred text: the alignment point is the base point.
    attdef = msp.add_attdef("POSNR", (0, 0), dxfattribs={"height": 1.5})
    attdef.dxf.halign = 1
    attdef.dxf.valign = 2
    attdef.dxf.align_point = (0, 0)
    attdef.dxf.prompt = "Positionsnummer"


def circle(msp):
    msp.add_circle((0, 0), 2)
    posnr(msp)


def rectangle(msp):
    msp.add_lwpolyline([(-3, -1.5), (3, -1.5), (3, 1.5), (-3, 1.5)], close=True)
    posnr(msp)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/Data"
    for name, draw in (("PosNrCircle", circle), ("PosNrRect", rectangle)):
        write_block(os.path.join(root, "Labels", name + ".dxf"), draw)


if __name__ == "__main__":
    main()
