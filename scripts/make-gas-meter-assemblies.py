#!/usr/bin/python3
"""Writes the gas meter assemblies that the command GASZAEHLER inserts, one DXF (R2000,
millimetres) per combination the dialog can ask for, and one preview picture (BMP) per right-hand
assembly, which the left-hand one shares.

Usage: /usr/bin/python3 scripts/make-gas-meter-assemblies.py data/Data/GasMeter

Names: "Einrohr" or "Zweirohr", "_DG" (straight-through) or "_ECK" (angle form), "_GS" or "_TAE"
for the safety device, "_2V" with the outlet shut-off (two-pipe meters without distributor
only), "_VERT" with the distributor, "_L" for the left-hand build (mirrored in x).

The parts are laid out in millimetres as built and drawn at a 25th of that, the size of the
plan symbols: GASZAEHLER inserts at drawing unit x scale x symbol factor, which is 25 in a 1:50
plan with the default factor 0.5, so there the assembly stands at its built size (the one-pipe
angle assembly 1150 x 500 mm); the library symbols nest at that fraction.

The inlet is at the insertion point: from below into the angle shut-off, or from the left into
the straight one. The meter ("G_GZE" one-pipe, "G_GZZ" two-pipe, the gas symbols of the symbol
library with their points P1 and P2) follows to the right, then the outlet shut-off, then the
distributor (a header with three outlets) or an outlet stub.
"""
import importlib.util
import os
import sys

import ezdxf
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "gas_meter_blocks", os.path.join(HERE, "make-gas-meter-blocks.py"))
_blocks = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_blocks)

SAFETY = {0: "", 1: "_TAE", 2: "_GS"}
# Built millimetres to symbol units (drawing unit x scale x symbol factor at 1:50 and 0.5).
SIZE = 1.0 / 25.0


def place(doc, msp, name, at, rotation, left):
    """The library symbol at the point, turned; mirrored in x for the left-hand build."""
    _blocks.copy_symbol(doc, name)
    x, y = at[0] * SIZE, at[1] * SIZE
    ref = msp.add_blockref(name, (-x if left else x, y), dxfattribs={
        "xscale": -SIZE if left else SIZE, "yscale": SIZE, "zscale": SIZE,
        "rotation": -rotation if left else rotation})
    ref.add_auto_attribs({})


def line(msp, a, b, left):
    sign = -SIZE if left else SIZE
    msp.add_line((sign * a[0], SIZE * a[1]), (sign * b[0], SIZE * b[1]))


def assembly(two_pipe, straight, safety, outlet_valve, distributor, left):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    if straight:
        place(doc, msp, "G_AH" + SAFETY[safety], (200, 0), 0, left)
        x, y = 400, 0
    else:
        place(doc, msp, "G_AEH" + SAFETY[safety], (0, 200), 90, left)
        x, y = 200, 200
    line(msp, (x, y), (x + 100, y), left)
    place(doc, msp, "G_GZZ" if two_pipe else "G_GZE", (x + 400, y), 0, left)
    x += 700
    if outlet_valve:
        line(msp, (x, y), (x + 100, y), left)
        place(doc, msp, "G_AH", (x + 300, y), 0, left)
        x += 500
    if distributor:
        line(msp, (x, y), (x + 100, y), left)
        x += 100
        line(msp, (x, y - 300), (x, y + 300), left)
        for dy in (-300, 0, 300):
            line(msp, (x, y + dy), (x + 200, y + dy), left)
    else:
        line(msp, (x, y), (x + 200, y), left)
    return doc


def name_of(two_pipe, straight, safety, outlet_valve, distributor, left):
    name = ("Zweirohr" if two_pipe else "Einrohr") + ("_DG" if straight else "_ECK")
    name += SAFETY[safety]
    if outlet_valve:
        name += "_2V"
    if distributor:
        name += "_VERT"
    return name + ("_L" if left else "")


def segments(entities, out):
    """The lines and circles of the entities, block references resolved."""
    for e in entities:
        kind = e.dxftype()
        if kind == "INSERT":
            segments(e.virtual_entities(), out)
        elif kind == "LINE":
            out.append(("L", (e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)))
        elif kind == "CIRCLE":
            out.append(("C", (e.dxf.center.x, e.dxf.center.y), e.dxf.radius))


def preview(doc, path, width=240, height=160, margin=12):
    items = []
    segments(doc.modelspace(), items)
    xs, ys = [], []
    for kind, a, b in items:
        if kind == "L":
            xs += [a[0], b[0]]
            ys += [a[1], b[1]]
        else:
            xs += [a[0] - b, a[0] + b]
            ys += [a[1] - b, a[1] + b]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    scale = min((width - 2 * margin) / max(x1 - x0, 1), (height - 2 * margin) / max(y1 - y0, 1))
    ox = (width - (x1 - x0) * scale) / 2
    oy = (height - (y1 - y0) * scale) / 2

    def at(p):
        return (ox + (p[0] - x0) * scale, height - (oy + (p[1] - y0) * scale))

    image = Image.new("RGB", (width, height), "white")
    draw = ImageDraw.Draw(image)
    for kind, a, b in items:
        if kind == "L":
            draw.line([at(a), at(b)], fill="black", width=2)
        else:
            cx, cy = at(a)
            r = b * scale
            draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline="black", width=2)
    # Black on white only: one bit a pixel keeps the shipped pictures small.
    image.convert("1", dither=Image.Dither.NONE).save(path, "BMP")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for two_pipe in (0, 1):
        for straight in (0, 1):
            for safety in (0, 1, 2):
                for outlet_valve in ((0, 1) if two_pipe else (0,)):
                    for distributor in ((0,) if outlet_valve else (0, 1)):
                        for left in (0, 1):
                            doc = assembly(two_pipe, straight, safety, outlet_valve,
                                           distributor, left)
                            name = name_of(two_pipe, straight, safety, outlet_valve,
                                           distributor, left)
                            doc.saveas(os.path.join(folder, name + ".dxf"))
                            if not left:
                                preview(doc, os.path.join(folder, name + ".bmp"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data/GasMeter")
