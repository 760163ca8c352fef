#!/usr/bin/python3
"""Writes the water heater component blocks of the drinking-water scheme as DXF (R2000).

Usage: /usr/bin/python3 scripts/make-heater-components.py "data/Data/Symbol Toolbars/Sanitaer/Symbols"

A component is the heater's body as a nested block with the connection lines of the heater
around it; each connection line ends at an attribute definition whose tag names its medium
(KW1 cold water in at the bottom, WW1 warm water out at the top, ZW1 circulation back in at the
top for the components with circulation). The scheme explodes the component and takes the
lines as the heater's connections. The body carries the same tags where the lines meet it.
"""
import os
import sys

from blockfiles import new_drawing

# (file name, circulation)
COMPONENTS = [
    ("X_TEKomponenteN_V1", False),
    ("X_TEZKomponenteN_V1", True),
    ("X_TEKomponenteN_V2", False),
    ("X_TEZKomponenteN_V2", True),
    ("EN806_X_TEKomponenteN_V1", False),
    ("EN806_X_TEZKomponenteN_V1", True),
    ("EN806_X_TEKomponenteN_V2", False),
    ("EN806_X_TEZKomponenteN_V2", True),
    ("SVGW_TEKomponenteN_V1", False),
    ("SVGW_TEZKomponenteN_V1", True),
]


def write(folder, name, circulation):
    doc = new_drawing()
    body = doc.blocks.new(name=name + "_Koerper")
    # The tank 400 wide and 800 high standing on the point, its heating part below y = 200.
    for a, b in (((-200, 0), (200, 0)), ((200, 0), (200, 800)), ((200, 800), (-200, 800)),
                 ((-200, 800), (-200, 0)), ((-200, 200), (200, 200))):
        body.add_line(a, b)
    connections = [("KW1", (-100, 0), (-100, -100)), ("WW1", (100, 800), (100, 900))]
    if circulation:
        connections.append(("ZW1", (-100, 800), (-100, 900)))
    # The body keeps a connection point where each line meets it: the lines, stretched to the
    # pipes, still end on a point of the heater once the component is exploded.
    for tag, inner, _ in connections:
        body.add_attdef(tag, inner, dxfattribs={"height": 10, "prompt": tag, "flags": 1})
    msp = doc.modelspace()
    msp.add_blockref(name + "_Koerper", (0, 0)).add_auto_attribs({})
    for tag, inner, outer in connections:
        msp.add_line(inner, outer)
        msp.add_attdef(tag, outer, dxfattribs={"height": 10, "prompt": tag, "flags": 1})
    doc.saveas(os.path.join(folder, name + ".dxf"))


def main():
    folder = sys.argv[1]
    for name, circulation in COMPONENTS:
        write(folder, name, circulation)


if __name__ == "__main__":
    main()
