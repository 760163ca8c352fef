#!/usr/bin/python3
"""Writes the label drawings of installation-wall profiles and of radiators as DXF (R2000,
millimetres).

Usage: /usr/bin/python3 scripts/make-label-blocks.py data/Data

- Labels/PosNrCircle: a circle of radius 2 round the base point.
- Labels/PosNrRect: a rectangle 6 wide and 3 high centred on the base point.

Both carry the attribute definition "POSNR" (the position text), centred on the base point with
text height 1.5: a label scales its frame by two thirds of the position text height, so the
text comes out at that height and the frame round it in proportion.

The radiator labels are filled from the radiator's data by the tags of the radiator label
table (room number "RNR", room name "RNAME", output "QHK+", sizes "ABMESSUNGEN+", maker "HER",
type "TYP", model "MOD", ...); a tag outside that table would stay empty:
- Labels/Heizung_Heizkoerper3: the label a new user's radiators get, 40 wide and 12.5 high
  (texts 2.5 high) above its base point: room number and name, output, sizes, and maker, type
  and model in four rows, so that at 1:50 it stands under two thirds of a metre above its
  radiator.
- Labels/Heizung_Heizkoerper_Daten: the same frame with room number and name, output and mass
  flow, sizes, and maker with model beside the type code.
- Labels/Heizung_Heizkoerper_Handwerker: the craftsman's label of a radiator in a scheme, 6 wide
  and 1.6 high with one text 1 high: the output.

The component-data labels are filled with the component data of the labelled object, each by
its key ("<Blockname>" as "Blockname"); they are drawn at the size they show in a millimetre
plan (text 125 high: 2.5 mm at 1:50), their base point at the bottom left:
- Labels/FM/Bauteildaten: 2000 wide and 500 high: the designation "BEZEICHNUNG", the inventory
  number "INV" and the room "RAUM" in three rows.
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


def frame(msp, width, height):
    points = [(0, 0), (width, 0), (width, height), (0, height)]
    for a, b in zip(points, points[1:] + points[:1]):
        msp.add_line(a, b)


def radiator_label(fields, width=40, height=12.5, text=2.5):
    def draw(msp):
        frame(msp, width, height)
        for tag, x, y in fields:
            msp.add_attdef(tag, (x, y), dxfattribs={"height": text, "prompt": tag})
    return draw


RADIATOR_LABELS = (
    ("Heizung_Heizkoerper3",
     radiator_label((("RNR", 0.75, 9.5), ("RNAME", 15, 9.5), ("QHK+", 0.75, 6.5),
                     ("ABMESSUNGEN+", 0.75, 3.5), ("HER", 0.75, 0.5), ("TYP", 16, 0.5),
                     ("MOD", 28, 0.5)))),
    ("Heizung_Heizkoerper_Daten",
     radiator_label((("RNR", 0.75, 9.5), ("RNAME", 15, 9.5), ("QHK+", 0.75, 6.5),
                     ("MS+", 20, 6.5), ("ABMESSUNGEN+", 0.75, 3.5), ("HERSTELLER_2", 0.75, 0.5),
                     ("TYPMOD", 20, 0.5)))),
    ("Heizung_Heizkoerper_Handwerker",
     radiator_label((("QHK+", 0.3, 0.3),), width=6, height=1.6, text=1)),
)


FM_LABELS = (
    ("FM/Bauteildaten",
     radiator_label((("BEZEICHNUNG", 40, 355), ("INV", 40, 190), ("RAUM", 40, 25)),
                    width=2000, height=500, text=125)),
)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/Data"
    for name, draw in ((("PosNrCircle", circle), ("PosNrRect", rectangle)) + RADIATOR_LABELS +
                       FM_LABELS):
        write_block(os.path.join(root, "Labels", name + ".dxf"), draw)


if __name__ == "__main__":
    main()
