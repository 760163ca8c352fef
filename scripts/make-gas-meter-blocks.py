#!/usr/bin/python3
"""Writes the upright gas meter blocks of the multi gas meter as DXF (R2000, millimetres), and
the shut-offs with gas flow monitor ("G_AEH_GS", "G_AH_GS") that a gas meter's row may ask for
into the gas symbol library.

Usage: /usr/bin/python3 scripts/make-gas-meter-blocks.py data/Data/GasMeter

One file per meter kind, shut-off, pressure regulator and outlet valve, named as the scheme asks
for an upright meter ("EINROHR_ECK_TAE_DRG_2V_VERT.dxf"). The parts are the gas symbols of the
symbol library ("Symbol Toolbars/Gas/Symbols"), nested at half size in a column standing on the
connection piece "G_VB": a header 600 wide from P1 (-300, 0) to P2 (300, 0) (generic points), so
that meters set side by side join their headers, with a stub up to the shut-off. The meter block's
own points are P1, the inlet at the header's middle, and P2, the outlet on top of the column.
"""
import math
import os
import sys

import ezdxf

LIBRARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Data",
                       "Symbol Toolbars", "Gas", "Symbols")
HALF = 0.5
INVISIBLE = 1


def draw_symbol(layout, library_name, extra=None):
    """The library symbol's lines, circles and points drawn into the layout."""
    source = ezdxf.readfile(os.path.join(LIBRARY, library_name + ".dxf"))
    for e in source.modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            layout.add_line(e.dxf.start, e.dxf.end)
        elif kind == "CIRCLE":
            layout.add_circle(e.dxf.center, e.dxf.radius)
        elif kind == "ATTDEF":
            layout.add_attdef(e.dxf.tag, e.dxf.insert, dxfattribs={
                "height": e.dxf.height, "flags": INVISIBLE})
    if extra:
        extra(layout)


def copy_symbol(doc, name, library_name=None, extra=None):
    """The library symbol as a block of the meter file; `extra` draws more into it."""
    if name not in doc.blocks:
        draw_symbol(doc.blocks.new(name), library_name or name, extra)


def gs_mark(block):
    # The gas flow monitor ("GS") marked on the valve as on the regulator with GS.
    block.add_circle((0, 60), 30)


def connection_piece(doc):
    block = doc.blocks.new("G_VB")
    block.add_line((-300, 0), (300, 0))
    block.add_line((0, 0), (0, 100))
    block.add_attdef("P1", (-300, 0), dxfattribs={"height": 10, "flags": INVISIBLE})
    block.add_attdef("P2", (300, 0), dxfattribs={"height": 10, "flags": INVISIBLE})


def place(msp, name, at, rotation):
    ref = msp.add_blockref(name, at, dxfattribs={
        "xscale": HALF, "yscale": HALF, "zscale": HALF, "rotation": rotation})
    ref.add_auto_attribs({})
    return ref


def turn(point, degrees):
    a = math.radians(degrees)
    x, y = point
    return (x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a))


def meter_file(kind, shut_off, regulator, outlet_valve):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    connection_piece(doc)
    ref = msp.add_blockref("G_VB", (0, 0))
    ref.add_auto_attribs({})

    # The angle shut-off turned up: its inlet (-200, 0) on the header's stub at (0, 100), its
    # outlet (0, -200) to the right at (100, 200); the column goes on up at x = 100.
    valve = "G_AEH" + {0: "", 1: "_TAE", 2: "_GS"}[shut_off]
    if shut_off == 2:
        copy_symbol(doc, valve, "G_AEH", gs_mark)
    else:
        copy_symbol(doc, valve)
    place(msp, valve, (0, 200), 90)
    y = 200
    if regulator:
        name = "G_DRG_GS" if regulator == 2 else "G_DRG"
        copy_symbol(doc, name)
        place(msp, name, (100, y + 100), 90)
        y += 200
    body = "G_GZZ" if kind == 1 else "G_GZE"
    copy_symbol(doc, body)
    place(msp, body, (100, y + 150), 90)
    y += 300
    if outlet_valve:
        copy_symbol(doc, "G_AH")
        place(msp, "G_AH", (100, y + 100), 90)
        y += 200
    msp.add_attdef("P1", (0, 0), dxfattribs={"height": 10, "flags": INVISIBLE})
    msp.add_attdef("P2", (100, y), dxfattribs={"height": 10, "flags": INVISIBLE})
    return doc


def file_name(kind, shut_off, regulator, outlet_valve):
    name = ("EINROHR", "ZWEIROHR")[kind] + "_ECK"
    name += {0: "", 1: "_TAE", 2: "_GS"}[shut_off]
    name += {0: "", 1: "_DRG", 2: "_DRG_GS"}[regulator]
    if outlet_valve:
        name += "_2V"
    return name + "_VERT"


def library_symbol(name, source):
    """A library symbol drawn as the source symbol with the gas flow monitor's mark."""
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    draw_symbol(doc.modelspace(), source, gs_mark)
    doc.saveas(os.path.join(LIBRARY, name + ".dxf"))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    library_symbol("G_AEH_GS", "G_AEH")
    library_symbol("G_AH_GS", "G_AH")
    for kind in (0, 1):
        for shut_off in (0, 1, 2):
            for regulator in (0, 1, 2):
                for outlet_valve in (0, 1):
                    doc = meter_file(kind, shut_off, regulator, outlet_valve)
                    name = file_name(kind, shut_off, regulator, outlet_valve)
                    doc.saveas(os.path.join(folder, name + ".dxf"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data/GasMeter")
