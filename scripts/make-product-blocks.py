#!/usr/bin/python3
"""Writes the product drawings of the installation-wall catalogues as DXF (R2000, millimetres).

Usage: /usr/bin/python3 scripts/make-product-blocks.py data/Data

A product that hangs on a wall (a component) is drawn with its back on the XZ plane and its front
towards -Y; its mounting slot "SWP1" lies at the origin and faces the room (-Y), so that the slot
sits on the wall face and the product stands in front of it. A module (the frame part that carries
a product) is drawn in its wall-face frame: x along the wall, y up from the floor and z out of the
wall, its body reaching into the wall (negative z).
"""
import os
import sys

from blockfiles import box, write_block


def slots(msp, *numbers):
    """Mounting slots at the origin facing -Y, and the visible designation."""
    for n in numbers:
        msp.add_attdef("SWP%d" % n, (0, 0, 0), dxfattribs={
            "height": 10, "flags": 1, "extrusion": (0, -1, 0)})
    msp.add_attdef("BEZEICHNUNG", (0, 0, 20), dxfattribs={"height": 25})


def wall_wc(msp):
    # A wall-hung WC: 360 wide, 540 deep, the seat rim at the slot, the bowl 350 below it.
    box(msp, -180, 180, -540, 0, -350, 0)
    slots(msp, 1)


def washbasin(msp):
    box(msp, -300, 300, -480, 0, -180, 0)
    slots(msp, 1)


def module(width, height, depth):
    def draw(msp):
        box(msp, -width / 2, width / 2, 0, height, -depth, 0)
    return draw


def plate(msp):
    box(msp, -123, 123, 0, 165, 0, 12)


def fixing(msp):
    # Two wall bolts M12 behind the slot, 180 apart.
    for x in (-90, 90):
        box(msp, x - 6, x + 6, 0, 120, -6, 6)


def foot(msp):
    # A frame foot: a plate on the floor and its threaded post, drawn for the left side.
    box(msp, -40, 0, -20, 20, -40, -35)
    box(msp, -25, -15, -5, 5, -35, 0)


BLOCKS = {
    "Kataloge/Stavik/3D/STV_WANDWC": wall_wc,
    "Kataloge/Stavik/3D/STV_WT": washbasin,
    "Kataloge/Stavik/3D/STV_WC112": module(500, 1120, 140),
    "Kataloge/Stavik/3D/STV_WT112": module(500, 1120, 120),
    "Kataloge/Stavik/3D/WC_Befestigung": fixing,
    "Kataloge/Talvo Montaro/3D/MON_WANDWC": wall_wc,
    "Kataloge/Talvo Montaro/3D/MON_WT": washbasin,
    "Kataloge/Talvo Montaro/3D/MON_WC112": module(500, 1120, 140),
    "Kataloge/Talvo Montaro/3D/MON_WT112": module(500, 1120, 120),
    "Kataloge/Talvo Montaro/3D/MON_BP": plate,
    "Kataloge/Talvo Montaro/3D/WC_Befestigung": fixing,
    "Gestellfuss": foot,
}


def main(folder):
    for name, draw in BLOCKS.items():
        write_block(os.path.join(folder, name + ".dxf"), draw)


if __name__ == "__main__":
    main(sys.argv[1])
