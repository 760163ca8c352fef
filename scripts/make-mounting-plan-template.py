#!/usr/bin/python3
"""Writes the mounting-plan template "IwMontageVorlagen.dwt" (DXF, R2000, paper millimetres).

Usage: /usr/bin/python3 scripts/make-mounting-plan-template.py data/Data/bathsuite

Each paper layout is a sheet a wall's mounting plan can be made from: an A3 frame, viewports whose
"VIEWPORT_IW_PROPS" (view|positions|dimensions|) say what they show, and the title block
"IW_SCHRIFTFELD" in the lower right corner. Frame and title block lie on the format layer as a new
drawing composes it; the layout's creation moves them onto the drawing's own format layer.
"""
import os
import sys

import ezdxf

# The format layer of a new drawing: storey EG, system 1, trade H, planning type GR, component
# @FORMAT, no medium, in the framework's default mask.
FORMAT_LAYER = "EG_1_H_GR_@FORMAT_$OHNE$"
TITLE_BLOCK = "IW_SCHRIFTFELD"
TITLE_WIDTH = 180.0
TITLE_HEIGHT = 40.0
# (tag, prompt, default, x, y, height) relative to the title block's lower right corner.
ATTRIBUTES = [
    ("DWG_INHALT_1", "Planinhalt", "Montageplan", -177.0, 29.0, 5.0),
    ("DWG_INHALT_2", "Wand", "", -177.0, 18.0, 3.5),
    ("MASSSTAB", "Maßstab", "", -150.0, 4.0, 2.5),
    ("DWG_NR", "Plan-Nr.", "", -60.0, 4.0, 2.5),
]
LABELS = [("Maßstab:", -177.0, 4.0), ("Plan-Nr.:", -87.0, 4.0)]
# Sheets: name, then viewports as (centre x, centre y, width, height, properties).
SHEETS = [
    ("A3 Ansichten", [
        (112.5, 208.0, 185.0, 150.0, "FRONT|1|1|"),
        (307.5, 208.0, 185.0, 150.0, "SW|0|0|"),
        (112.5, 72.0, 185.0, 105.0, "TOP|0|1|"),
    ]),
    ("A3 Vorderansicht", [
        (210.0, 172.0, 390.0, 220.0, "FRONT|1|1|"),
    ]),
]


def title_block(doc):
    """The block, its base point the lower right corner, drawn in its parts' own layer."""
    block = doc.blocks.new(TITLE_BLOCK)
    w, h = TITLE_WIDTH, TITLE_HEIGHT
    corners = [(-w, 0), (0, 0), (0, h), (-w, h)]
    block.add_lwpolyline(corners, close=True, dxfattribs={"layer": "0"})
    block.add_line((-w, 12), (0, 12), dxfattribs={"layer": "0"})
    block.add_line((-90, 0), (-90, 12), dxfattribs={"layer": "0"})
    for text, x, y in LABELS:
        block.add_text(text, dxfattribs={"height": 2.5, "insert": (x, y), "layer": "0"})
    for tag, prompt, default, x, y, height in ATTRIBUTES:
        block.add_attdef(tag, insert=(x, y), text=default,
                         dxfattribs={"height": height, "prompt": prompt, "layer": "0"})


def viewport_props(viewport, value):
    """The viewport's properties as the settings store keeps a text value on an object."""
    xdict = viewport.new_extension_dict()
    store = xdict.dictionary.add_new_dict("TARVEX_VARS", hard_owned=True)
    record = store.add_xrecord("VIEWPORT_IW_PROPS")
    record.reset([(1, "VIEWPORT_IW_PROPS"), (70, 4), (3, "S:" + value)])


def sheet(doc, name, viewports):
    layout = doc.layouts.new(name)
    layout.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
    for main in layout.query("VIEWPORT"):
        main.dxf.layer = "0"
    layout.add_lwpolyline([(10, 10), (410, 10), (410, 287), (10, 287)], close=True,
                          dxfattribs={"layer": FORMAT_LAYER})
    for cx, cy, width, height, props in viewports:
        vp = layout.add_viewport(center=(cx, cy), size=(width, height), view_center_point=(cx, cy),
                                 view_height=height, dxfattribs={"layer": "0"})
        viewport_props(vp, props)
    ref = layout.add_blockref(TITLE_BLOCK, (410, 10), dxfattribs={"layer": FORMAT_LAYER})
    ref.add_auto_attribs({tag: default for tag, _, default, *_ in ATTRIBUTES})


def main():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    doc.layers.add(FORMAT_LAYER, color=7)
    title_block(doc)
    for name, viewports in SHEETS:
        sheet(doc, name, viewports)
    doc.layouts.delete("Layout1")
    os.makedirs(sys.argv[1], exist_ok=True)
    doc.saveas(os.path.join(sys.argv[1], "IwMontageVorlagen.dwt"))


if __name__ == "__main__":
    main()
