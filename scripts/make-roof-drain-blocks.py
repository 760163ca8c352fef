#!/usr/bin/python3
"""Writes the roof drain blocks of the shipped drain catalogues as DXF (R2000, millimetres).

Usage: /usr/bin/python3 scripts/make-roof-drain-blocks.py data/Data

The outlet symbols the drainage generator puts at a net's end go to
Symbol Toolbars/Sanitaer/Symbols (S_11, S_DEW4), and so do the symbols it sets on the vertical
pipe down to a ground pipe: the relief transition where a pressure system runs on as gravity
(S_DEW2d) and the service openings with a 90 degree (S_DEW5d) or 45 degree branch (S_DEW6d).
These three are drawn along their x axis, the pipe entering at RW1 and leaving at RW2; the
generator sets them upright, x pointing down.

Each drain has a plan symbol (Mmd/2d/<name>_2D.dxf) and a 3D body (Mmd/3d/<name>_3D.dxf), both
centred on the drain's axis at the roof surface:
- plan: the drain body as a circle of the body diameter, the outlet (DN) as an inner circle and a
  cross through the centre; emergency drains are framed by a square.
- 3D: the flange as a flat box of the body diameter, the body below it and the outlet spigot
  leaving the body sideways along x, 100 mm under the roof surface; its mouth, 100 mm beyond the
  flange's edge, is the drain's rain-water connection point (attribute RW1). The generator turns
  a drain so that x points along its connecting pipe.
- in-line 3D (a gravity drain built into its rain-water pipe): the outlet is a pipe piece running
  through under the body along x at the height of the insertion point, its ends the connection
  points P1 and P2 100 mm beyond the flange's edge; the flange lies 150 mm above the pipe's axis.
  Dropped onto a pipe, the drain is cut into it between P1 and P2.
"""
import os
import sys

from blockfiles import box, write_block

# name, body diameter, outlet diameter, emergency
DRAINS = {
    "Nordal Dachablauf": [
        ("NORDAL_D100", 330, 110, False),
        ("NORDAL_D70", 280, 75, False),
        ("NORDAL_ND100", 330, 110, True),
        ("NORDAL_RD70", 200, 75, False),
        ("NORDAL_F100", 330, 110, False),
        ("NORDAL_F125", 380, 125, False),
        ("NORDAL_NF100", 330, 110, True),
    ],
    "Ostwerk Dachablauf": [
        ("OSTWERK_B70", 150, 75, False),
        ("OSTWERK_F70", 250, 75, False, True),
    ],
}


def plan(body, outlet, emergency):
    def draw(msp):
        msp.add_circle((0, 0), body / 2)
        msp.add_circle((0, 0), outlet / 2)
        r = body / 2
        msp.add_line((-r, 0), (r, 0))
        msp.add_line((0, -r), (0, r))
        if emergency:
            msp.add_lwpolyline([(-r, -r), (r, -r), (r, r), (-r, r)], close=True)
    return draw


# The outlet's centre under the roof surface and how far its mouth lies beyond the flange.
OUTLET_DEPTH = 100
OUTLET_REACH = 100


def body3d(body, outlet, _emergency):
    def draw(msp):
        r = body / 2
        box(msp, -r, r, -r, r, -20, 0)
        b = body / 3
        box(msp, -b, b, -b, b, -150, -20)
        o = outlet / 2
        box(msp, b, r + OUTLET_REACH, -o, o, -OUTLET_DEPTH - o, -OUTLET_DEPTH + o)
        connection(msp, "RW1", (r + OUTLET_REACH, 0, -OUTLET_DEPTH))
    return draw


def inline3d(body, outlet, _emergency):
    def draw(msp):
        r = body / 2
        b = body / 3
        o = outlet / 2
        box(msp, -r, r, -r, r, 130, 150)
        box(msp, -b, b, -b, b, o, 130)
        box(msp, -r - OUTLET_REACH, r + OUTLET_REACH, -o, o, -o, o)
        connection(msp, "P1", (-r - OUTLET_REACH, 0, 0))
        connection(msp, "P2", (r + OUTLET_REACH, 0, 0))
    return draw


def connection(msp, tag, at):
    """A connection point: an invisible attribute named after its medium."""
    msp.add_attdef(tag, at, dxfattribs={"height": 1.0, "flags": 1})


def relief_transition(msp):
    """S_DEW2d, where a pressure system runs on as gravity: a pipe piece 120 long with a box
    40 wide across its middle, crossed by a diagonal, and the air inlet as a short arrow out of
    the side."""
    msp.add_line((-60, 0), (-20, 0))
    msp.add_line((20, 0), (60, 0))
    msp.add_lwpolyline([(-20, -20), (20, -20), (20, 20), (-20, 20)], close=True)
    msp.add_line((-20, 20), (20, -20))
    msp.add_line((0, 20), (0, 40))
    msp.add_line((0, 40), (-5, 32))
    msp.add_line((0, 40), (5, 32))
    connection(msp, "RW1", (-60, 0))
    connection(msp, "RW2", (60, 0))


def service_opening(branch):
    """A service opening: a pipe piece 120 long with a capped branch 40 long leaving its middle,
    at right angles (90) or slanted back against the flow (45)."""
    def draw(msp):
        msp.add_line((-60, 0), (60, 0))
        if branch == 90:
            end = (0, 40)
            cap = ((-12, 40), (12, 40))
        else:
            end = (-28.284, 28.284)
            cap = ((-36.770, 19.799), (-19.799, 36.770))
        msp.add_line((0, 0), end)
        msp.add_line(*cap)
        connection(msp, "RW1", (-60, 0))
        connection(msp, "RW2", (60, 0))
    return draw


def outlet_symbol(msp):
    """S_11, the outlet of a drainage net: an arrow 10 long along x (drawn at 25 times)."""
    msp.add_line((0, 0), (10, 0))
    msp.add_line((10, 0), (6, 3))
    msp.add_line((10, 0), (6, -3))
    # Where the pipe ends: the connection point, an invisible attribute.
    msp.add_attdef("P1", (0, 0), dxfattribs={"height": 1.0, "flags": 1})


def emergency_outlet(msp):
    """S_DEW4, the free outlet of an emergency net: a spout 10 long down y, its mouth across."""
    msp.add_line((0, 0), (0, -10))
    msp.add_line((-4, -10), (4, -10))
    msp.add_line((-4, -10), (0, -6))
    msp.add_line((4, -10), (0, -6))
    msp.add_attdef("P1", (0, 0), dxfattribs={"height": 1.0, "flags": 1})


def main(root):
    symbols = os.path.join(root, "Symbol Toolbars", "Sanitaer", "Symbols")
    write_block(os.path.join(symbols, "S_11.dxf"), outlet_symbol)
    write_block(os.path.join(symbols, "S_DEW4.dxf"), emergency_outlet)
    write_block(os.path.join(symbols, "S_DEW2d.dxf"), relief_transition)
    write_block(os.path.join(symbols, "S_DEW5d.dxf"), service_opening(90))
    write_block(os.path.join(symbols, "S_DEW6d.dxf"), service_opening(45))
    for folder, drains in DRAINS.items():
        mmd = os.path.join(root, "Kataloge", folder, "Mmd")
        for name, body, outlet, emergency, *inline in drains:
            write_block(os.path.join(mmd, "2d", name + "_2D.dxf"), plan(body, outlet, emergency))
            shape = inline3d if inline and inline[0] else body3d
            write_block(os.path.join(mmd, "3d", name + "_3D.dxf"),
                        shape(body, outlet, emergency))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data")
