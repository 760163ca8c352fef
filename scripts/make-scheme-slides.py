#!/usr/bin/python3
"""Writes the slides (".sld", SVG pictures) of the scheme generator's heating symbols and its
heating generator symbol file.

Usage: /usr/bin/python3 scripts/make-scheme-slides.py data/Data

A slide shows a symbol's block as its lines, circles, arcs and polylines (attribute definitions
left out) in black, fitted into a 36 x 36 picture with a margin and its proportions kept. The
blocks are read from "Symbol Toolbars/Heizung/Symbols/<name>.dxf". The symbols that the scheme
places without a block file of their own are drawn here: the radiator "Radiator" (a panel with
ribs, connections below), the floor-heating manifold "FHManifold" (flow and return bars with
outlets), the T-piece "TPeace" and the flat station "WoSt" (a cabinet with its heat exchanger,
the station's block being the one chosen in the station dialog).

The strand column shows a strand's valve standing in the vertical strand: "H_STRV_Vert",
"DIFFREG_Vert" and "H_701_Vert" are the balancing valve, the differential-pressure regulator (on
the flow) and the shut-off valve turned upright; they have slides on the canvas only.

The slides go where the scheme generator looks for them: the canvas in
"Symbol Toolbars/Heizung/Slides/", the symbol palette beside the generator file in
"planlib/Slides/". The generator file "planlib/Generator_Heating.sym" lists the symbols by page.
"""
import math
import os
import sys

SIZE = 36
MARGIN = 3

# Page display name, then (block name, display name, connection mode or None).
PAGES = [
    ("Wärmeerzeuger", [
        ("X_KESSELKomponente_V", "Heizkessel", 1),
        ("H_PUFFERSPEICHER", "Pufferspeicher", 1),
        ("WoSt", "Wohnungsstation", 1),
    ]),
    ("Heizflächen", [
        ("Radiator", "Heizkörper", 1),
        ("FHManifold", "Fußbodenheizungsverteiler", 1),
    ]),
    ("Armaturen", [
        ("H_701", "Absperrventil", None),
        ("H_STRV", "Strangregulierventil", None),
        ("H_DIFFREG_A", "Differenzdruckregler Vorlauf", None),
        ("H_DIFFREG_B", "Differenzdruckregler Rücklauf", None),
        ("H_731", "Rückschlagventil", None),
        ("H_SF", "Schmutzfänger", None),
        ("H_PUMP2", "Umwälzpumpe", None),
    ]),
]

# Upright slides of the strand column: (slide name, block it shows turned by 90 degrees).
UPRIGHT = [
    ("H_STRV_Vert", "H_STRV"),
    ("DIFFREG_Vert", "H_DIFFREG_A"),
    ("H_701_Vert", "H_701"),
]


def read_entities(path):
    """The drawing entities of a DXF file's ENTITIES section as (type, {code: [values]})."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\r\n") for line in f]
    pairs = [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    out = []
    inside = False
    current = None
    for code, value in pairs:
        if code == "2" and value == "ENTITIES" and current is None:
            inside = True
            continue
        if not inside:
            if code == "0" and value == "SECTION":
                current = None
            continue
        if code == "0":
            if current:
                out.append(current)
            if value == "ENDSEC":
                break
            current = (value, {})
            continue
        if current is not None:
            current[1].setdefault(int(code), []).append(value)
    return out


def shapes_of(entities):
    """Polylines (lists of points) of the entities; circles and arcs as short chords."""
    shapes = []
    for kind, g in entities:
        f = lambda c, i=0: float(g[c][i])
        if kind == "LINE":
            shapes.append([(f(10), f(20)), (f(11), f(21))])
        elif kind in ("CIRCLE", "ARC"):
            cx, cy, r = f(10), f(20), f(40)
            a0, a1 = (0.0, 360.0) if kind == "CIRCLE" else (f(50), f(51))
            if a1 <= a0:
                a1 += 360.0
            steps = max(8, int((a1 - a0) / 10))
            shapes.append([(cx + r * math.cos(math.radians(a0 + (a1 - a0) * k / steps)),
                            cy + r * math.sin(math.radians(a0 + (a1 - a0) * k / steps)))
                           for k in range(steps + 1)])
        elif kind == "LWPOLYLINE":
            pts = list(zip(map(float, g.get(10, [])), map(float, g.get(20, []))))
            if int(g.get(70, ["0"])[0]) & 1 and pts:
                pts.append(pts[0])
            if len(pts) > 1:
                shapes.append(pts)
    return shapes


def drawn_shapes(name):
    """The symbols without a block file of their own."""
    if name == "Radiator":
        panel = [[(0, 2), (10, 2), (10, 8), (0, 8), (0, 2)]]
        ribs = [[(x, 2), (x, 8)] for x in (2, 4, 6, 8)]
        feeds = [[(1, 2), (1, 0)], [(9, 2), (9, 0)]]
        return panel + ribs + feeds
    if name == "FHManifold":
        bars = [[(0, 6), (10, 6)], [(0, 3), (10, 3)]]
        outlets = [[(x, 6), (x, 9)] for x in (3, 5, 7, 9)] + [[(x, 3), (x, 0)] for x in (3, 5, 7, 9)]
        feeds = [[(-1, 6), (0, 6)], [(-1, 3), (0, 3)]]
        return bars + outlets + feeds
    if name == "WoSt":
        cabinet = [[(0, 0), (8, 0), (8, 10), (0, 10), (0, 0)]]
        exchanger = [[(2, 3), (6, 7)], [(2, 7), (6, 3)]]
        feeds = [[(x, 0), (x, -1)] for x in (1, 3, 5, 7)]
        return cabinet + exchanger + feeds
    if name == "TPeace":
        return [[(0, 0), (10, 0)], [(5, 0), (5, 6)]]
    return None


def svg_of(shapes):
    xs = [p[0] for s in shapes for p in s]
    ys = [p[1] for s in shapes for p in s]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    extent = max(x1 - x0, y1 - y0) or 1.0
    scale = (SIZE - 2 * MARGIN) / extent
    ox = MARGIN + ((SIZE - 2 * MARGIN) - (x1 - x0) * scale) / 2
    oy = MARGIN + ((SIZE - 2 * MARGIN) - (y1 - y0) * scale) / 2
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (SIZE, SIZE, SIZE, SIZE)]
    for s in shapes:
        pts = " ".join("%.2f,%.2f" % (ox + (x - x0) * scale, oy + (y1 - y) * scale) for x, y in s)
        out.append('<polyline points="%s" fill="none" stroke="#000000" stroke-width="1"/>' % pts)
    out.append("</svg>")
    return "\n".join(out) + "\n"


def generator_file():
    lines = ["<SymbolFile>", "\tTrade=H", "\tGenerator=Generator_Heating", "\t<Pages>"]
    for page, symbols in PAGES:
        lines += ["\t\t<Page>", "\t\t\tDisplayName=" + page]
        for block, display, mode in symbols:
            lines += ["\t\t\t<Symbol>", "\t\t\t\tBlockName=" + block, "\t\t\t\tDisplayName=" + display]
            if mode is not None:
                lines.append("\t\t\t\tConnMode=%d" % mode)
            lines.append("\t\t\t</Symbol>")
        lines.append("\t\t</Page>")
    lines += ["\t</Pages>", "</SymbolFile>"]
    return "\n".join(lines) + "\n"


def main(data):
    blocks = os.path.join(data, "Symbol Toolbars", "Heizung", "Symbols")
    targets = [os.path.join(data, "Symbol Toolbars", "Heizung", "Slides"),
               os.path.join(data, "planlib", "Slides")]
    for folder in targets:
        os.makedirs(folder, exist_ok=True)
    for _, symbols in PAGES:
        for block, _, _ in symbols:
            shapes = drawn_shapes(block)
            if shapes is None:
                shapes = shapes_of(read_entities(os.path.join(blocks, block + ".dxf")))
            if not shapes:
                sys.exit("no geometry in " + block)
            for folder in targets:
                with open(os.path.join(folder, block + ".sld"), "w", encoding="utf-8") as f:
                    f.write(svg_of(shapes))
    for slide, block in UPRIGHT:
        shapes = shapes_of(read_entities(os.path.join(blocks, block + ".dxf")))
        upright = [[(-y, x) for x, y in s] for s in shapes]
        with open(os.path.join(targets[0], slide + ".sld"), "w", encoding="utf-8") as f:
            f.write(svg_of(upright))
    with open(os.path.join(data, "planlib", "Generator_Heating.sym"), "w", encoding="utf-8") as f:
        f.write(generator_file())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data")
