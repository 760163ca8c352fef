#!/usr/bin/python3
"""Writes the blocks of the hydraulics command as DXF (R2000, millimetres): the three-way mixing
and distributing valves and the two-way valve in their three drawings ("Armatur", "Ventil",
"Hahn") into "Hydraulics", and the bypass control valve ("H_ControlValve") and the hydraulic
separator ("H_HYD_WEICHE") into the heating symbol library.

Usage: /usr/bin/python3 scripts/make-hydraulic-blocks.py data/Data

Valves run along their y axis from P1 (0, -50) to P2 (0, 50) through the base point; a three-way
valve's third port P3 is at (50, 0), so that mirroring across the x axis swaps P1 and P2 and
keeps P3, and the actuator ("H_MIXER_Motor", on the -x side) stays clear of it. The mixing
valve's "Armatur" drawing is written with the scheme blocks. The separator stands on the flow
pipe with P1 (-50, 0) and P2 (50, 0) and reaches the return pipe with P3 (-50, 200) and
P4 (50, 200); the hydraulics command stretches it until P3 lies on the return pipe.
"""
import os
import sys

import ezdxf

INVISIBLE = 1


def point(msp, tag, x, y):
    msp.add_attdef(tag, (x, y), dxfattribs={"height": 10.0, "flags": INVISIBLE})


def triangle(msp, tip_a, tip_b, stub, end):
    msp.add_line(tip_a, tip_b)
    msp.add_line((0, 0), tip_a)
    msp.add_line((0, 0), tip_b)
    msp.add_line(stub, end)


def valve_body(msp, three_way):
    triangle(msp, (-20, -40), (20, -40), (0, -40), (0, -50))
    triangle(msp, (-20, 40), (20, 40), (0, 40), (0, 50))
    if three_way:
        triangle(msp, (40, -20), (40, 20), (40, 0), (50, 0))
        point(msp, "P3", 50, 0)
    point(msp, "P1", 0, -50)
    point(msp, "P2", 0, 50)


def kind_mark(msp, kind):
    if kind == "Ventil":
        # A valve: the filled body's mark, a small circle at the seat.
        msp.add_circle((0, 0), 8)
    elif kind == "Hahn":
        # A cock: the plug drawn as a circle over the body.
        msp.add_circle((0, 0), 18)


def valve(three_way, distributing, kind):
    def draw(msp):
        valve_body(msp, three_way)
        kind_mark(msp, kind)
        if distributing:
            # The distributing valve's mark: a bar across the third port's stub.
            msp.add_line((45, -8), (45, 8))
    return draw


def control_valve(msp):
    msp.add_line((-40, -25), (-40, 25))
    msp.add_line((-40, 25), (40, -25))
    msp.add_line((40, -25), (40, 25))
    msp.add_line((40, 25), (-40, -25))
    msp.add_line((0, 0), (0, 40))
    msp.add_line((-15, 40), (15, 40))
    msp.add_line((-50, 0), (-40, 0))
    msp.add_line((40, 0), (50, 0))
    point(msp, "P1", -50, 0)
    point(msp, "P2", 50, 0)


def separator(msp):
    msp.add_lwpolyline([(-30, 0), (30, 0), (30, 200), (-30, 200)], close=True)
    for y in (0, 200):
        msp.add_line((-50, y), (-30, y))
        msp.add_line((30, y), (50, y))
    msp.add_line((-30, 100), (30, 100))
    point(msp, "P1", -50, 0)
    point(msp, "P2", 50, 0)
    point(msp, "P3", -50, 200)
    point(msp, "P4", 50, 200)


def write(path, draw):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    draw(doc.modelspace())
    doc.saveas(path)


def main(data):
    hydraulics = os.path.join(data, "Hydraulics")
    symbols = os.path.join(data, "Symbol Toolbars", "Heizung", "Symbols")
    for kind in ("Armatur", "Ventil", "Hahn"):
        if kind != "Armatur":
            write(os.path.join(hydraulics, "H_MIXERVALVE_" + kind + ".dxf"),
                  valve(True, False, kind))
        write(os.path.join(hydraulics, "H_DISTRVALVE_" + kind + ".dxf"), valve(True, True, kind))
        write(os.path.join(hydraulics, "H_CONTROLVALVE_" + kind + ".dxf"),
              valve(False, False, kind))
    write(os.path.join(symbols, "H_ControlValve.dxf"), control_valve)
    write(os.path.join(symbols, "H_HYD_WEICHE.dxf"), separator)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data")
