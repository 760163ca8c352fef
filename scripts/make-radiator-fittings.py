#!/usr/bin/python3
"""Writes the fitting drawings that front views of radiators show on their connections, as DXF
(R2000, millimetres): "HkVentil" (thermostatic valve), "HkPump" (heating pump) and "HkRfv"
(backflow preventer).

Usage: /usr/bin/python3 scripts/make-radiator-fittings.py data/Data

Each fitting lies along +X from x = 0, centred on y = 0: the radiator places it with its left end
on the connection's start and its X axis along the connection, so its length along X is how far
the connection line is taken over by the fitting. Every entity is drawn by block, so the fitting
takes the colour of the connection's medium.
"""
import os
import sys

from blockfiles import write_block

BYBLOCK = {"color": 0}


def bow_tie(msp, x0, x1, half):
    """Two triangles meeting at their tips: the body of a valve between x0 and x1."""
    mid = (x0 + x1) / 2
    msp.add_lwpolyline([(x0, -half), (x0, half), (mid, 0), (x0, -half)], dxfattribs=BYBLOCK)
    msp.add_lwpolyline([(x1, -half), (x1, half), (mid, 0), (x1, -half)], dxfattribs=BYBLOCK)


def valve(msp):
    """A thermostatic valve 40 long: the valve body and its head on a short stem."""
    bow_tie(msp, 0, 40, 10)
    msp.add_line((20, 0), (20, 12), dxfattribs=BYBLOCK)
    msp.add_lwpolyline([(14, 12), (26, 12), (26, 22), (14, 22)], close=True, dxfattribs=BYBLOCK)


def pump(msp):
    """A pump 40 long: its circle with the triangle pointing along the flow."""
    msp.add_circle((20, 0), 20, dxfattribs=BYBLOCK)
    msp.add_lwpolyline([(8, -14), (8, 14), (40, 0)], close=True, dxfattribs=BYBLOCK)


def preventer(msp):
    """A backflow preventer 30 long: a valve body with the bar that closes against the flow."""
    bow_tie(msp, 0, 30, 8)
    msp.add_line((15, -8), (15, 8), dxfattribs=BYBLOCK)
    msp.add_circle((15, 0), 3, dxfattribs=BYBLOCK)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("data", "Data")
    write_block(os.path.join(folder, "HkVentil.dxf"), valve)
    write_block(os.path.join(folder, "HkPump.dxf"), pump)
    write_block(os.path.join(folder, "HkRfv.dxf"), preventer)


if __name__ == "__main__":
    main()
