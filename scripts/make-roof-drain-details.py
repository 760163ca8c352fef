#!/usr/bin/python3
"""Writes the construction details of the shipped roof drains as DXF (R2000, millimetres).

Usage: /usr/bin/python3 scripts/make-roof-drain-details.py data/Data

A drain row of a catalogue names its detail drawing (e.g. NORDAL_D100_Detail.dxf); on disk there
is one drawing per roof build-up the drain is shown in, its name followed by the build-up's marker:
NORDAL_D100_Detail_WARMDAMPFMETALL.dxf for a warm roof with vapour barrier on a metal deck. The
markers: _ALLE (one drawing for every build-up), _RINNE (box gutter), and for flat roofs _KALT,
_WARM, _WARMDAMPF or _UMKEHR (cold, warm, warm with vapour barrier, inverted roof) followed by
BETON or METALL (the deck). The drawings go into Mmd/Detail/ of each catalogue, and every detail
name the catalogue's material data holds gets at least one.

A detail is a section through the roof at the drain, the drain's axis at x = 0 and the top of the
deck at y = 0, each part on a layer of its own:
- DETAIL_DECKE: the deck, a concrete slab 200 mm thick or a trapezoidal steel sheet 100 mm deep,
  cut open around the drain body.
- DETAIL_DAMPFSPERRE: the vapour barrier on the deck.
- DETAIL_DAEMMUNG: the insulation, 160 mm, outlined with its zigzag.
- DETAIL_SCHALUNG: the boarding above the ventilated gap of a cold roof.
- DETAIL_ABDICHTUNG: the sealing, up to the drain's flange.
- DETAIL_KIES: the gravel ballast of an inverted roof.
- DETAIL_RINNE: the gutter sheet of a gutter drain.
- DETAIL_ABLAUF: the drain: flange, body through the deck, outlet pipe, and on top what sets its
  kind apart (anti-vortex plate, gravel guard, grate, damming ring of an emergency drain).
- DETAIL_ACHSE: the drain's axis.
- DETAIL_TEXT: the names of the parts and the title.
"""
import os
import sys

from blockfiles import new_drawing

WIDTH = 600  # half the width of the section
SLAB = 200  # concrete deck
SHEET = 100  # depth of the trapezoidal sheet
INSULATION = 160
BARRIER = 5  # vapour barrier, and the sealing of an inverted roof on the deck
GAP = 100  # ventilated gap of a cold roof
BOARDING = 24
GRAVEL = 50
PIPE_END = -450  # where the outlet pipe is cut off
TEXT_HEIGHT = 30

LAYERS = {
    "DETAIL_DECKE": 8,
    "DETAIL_DAMPFSPERRE": 6,
    "DETAIL_DAEMMUNG": 2,
    "DETAIL_SCHALUNG": 32,
    "DETAIL_ABDICHTUNG": 1,
    "DETAIL_KIES": 9,
    "DETAIL_RINNE": 4,
    "DETAIL_ABLAUF": 5,
    "DETAIL_ACHSE": 3,
    "DETAIL_TEXT": 7,
}

ROOF_NAMES = {
    "KALT": "Kaltdach",
    "WARM": "Warmdach",
    "WARMDAMPF": "Warmdach mit Dampfsperre",
    "UMKEHR": "Umkehrdach",
}

# detail name, title, body diameter, outlet diameter (DN), kind, build-ups
# kind: pressure, gravity, emergency (pressure or gravity), balcony
DETAILS = {
    "Nordal Dachablauf": [
        ("NORDAL_D100_Detail", "Nordal D 100", 330, 100, "pressure",
         ["KALTBETON", "WARMBETON", "WARMMETALL", "WARMDAMPFBETON", "WARMDAMPFMETALL",
          "UMKEHRBETON"]),
        ("NORDAL_D70_Detail", "Nordal D 70", 280, 70, "pressure",
         ["KALTBETON", "WARMDAMPFMETALL"]),
        ("NORDAL_ND100_Detail", "Nordal ND 100", 330, 100, "emergency",
         ["WARMDAMPFBETON", "WARMDAMPFMETALL", "UMKEHRBETON"]),
        ("NORDAL_RD70_Detail", "Nordal RD 70", 200, 70, "pressure", ["RINNE"]),
        ("NORDAL_F100_Detail", "Nordal F 100", 330, 100, "gravity",
         ["WARMBETON", "WARMDAMPFBETON", "WARMDAMPFMETALL", "RINNE"]),
        ("NORDAL_F125_Detail", "Nordal F 125", 380, 125, "gravity", ["ALLE"]),
        ("NORDAL_NF100_Detail", "Nordal NF 100", 330, 100, "emergency", ["ALLE"]),
    ],
    "Ostwerk Dachablauf": [
        ("OSTWERK_B70_Detail", "Ostwerk B 70", 150, 70, "balcony", ["WARMBETON", "UMKEHRBETON"]),
        ("OSTWERK_F70_Detail", "Ostwerk F 70", 250, 70, "gravity", ["ALLE"]),
    ],
}


def split_build_up(variant):
    """(roof, deck) of a marker: ("WARMDAMPF", "METALL"); ALLE stands for a warm roof with
    vapour barrier on concrete, RINNE for the gutter on concrete."""
    for deck in ("BETON", "METALL"):
        if variant.endswith(deck):
            return variant[: -len(deck)], deck
    return variant, "BETON"


class Section:
    def __init__(self, msp):
        self.msp = msp
        self.labels = []

    def line(self, layer, a, b):
        self.msp.add_line(a, b, dxfattribs={"layer": layer})

    def poly(self, layer, points, closed=False):
        self.msp.add_lwpolyline(points, close=closed, dxfattribs={"layer": layer})

    def rect(self, layer, x0, y0, x1, y1):
        self.poly(layer, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], closed=True)

    def label(self, y, text):
        """A part's name at the right edge of the section, at the part's height."""
        self.labels.append((y, text))

    def text(self, x, y, text):
        self.msp.add_text(text, dxfattribs={"layer": "DETAIL_TEXT", "height": TEXT_HEIGHT,
                                            "insert": (x, y)})

    def write_labels(self):
        # Keep the names apart when the parts are thin.
        last = None
        for y, text in sorted(self.labels):
            if last is not None and y < last + TEXT_HEIGHT * 1.5:
                y = last + TEXT_HEIGHT * 1.5
            self.line("DETAIL_TEXT", (WIDTH, y), (WIDTH + 40, y))
            self.text(WIDTH + 60, y - TEXT_HEIGHT / 2, text)
            last = y


def both_sides(gap, draw):
    """Calls draw(x_outer, x_inner) for the part left and right of the drain's opening."""
    draw(-WIDTH, -gap)
    draw(WIDTH, gap)


def deck(s, kind, opening):
    if kind == "BETON":
        both_sides(opening, lambda o, i: s.rect("DETAIL_DECKE", min(o, i), -SLAB, max(o, i), 0))
        # The concrete's hatch: diagonals every 100 mm.
        for x in range(-WIDTH + 100, WIDTH, 100):
            if abs(x) - SLAB / 2 > opening:
                s.line("DETAIL_DECKE", (x - SLAB / 4, -SLAB + 20), (x + SLAB / 4, -20))
        s.label(-SLAB / 2, "Stahlbetondecke 200 mm")
        return -SLAB
    # The sheet: flanges 100 wide at top and bottom, webs 50 wide, a period of 300.
    def profile(o, i):
        step = 1 if o < i else -1
        pts = []
        x = o
        while (x - i) * step < 0:
            for dx, y in ((0, 0), (100, 0), (150, -SHEET), (250, -SHEET), (300, 0)):
                px = x + step * dx
                if (px - i) * step > 0:
                    px = i
                if not pts or pts[-1] != (px, y):
                    pts.append((px, y))
            x += step * 300
        s.poly("DETAIL_DECKE", pts)
    both_sides(opening, profile)
    s.label(-SHEET / 2, "Trapezblech 100 mm")
    return -SHEET


def insulation(s, y0, thickness, opening, name):
    y1 = y0 + thickness
    both_sides(opening, lambda o, i: s.rect("DETAIL_DAEMMUNG", min(o, i), y0, max(o, i), y1))
    # The zigzag of soft insulation, one tooth per 40 mm.
    def zigzag(o, i):
        step = 1 if o < i else -1
        pts = []
        x = o
        up = False
        while (x - i) * step <= 0:
            pts.append((x, y1 if up else y0))
            up = not up
            x += step * 40
        s.poly("DETAIL_DAEMMUNG", pts)
    both_sides(opening, zigzag)
    s.label(y0 + thickness / 2, name)
    return y1


def sealing(s, y, flange):
    both_sides(flange, lambda o, i: s.line("DETAIL_ABDICHTUNG", (o, y), (i, y)))
    s.label(y, "Abdichtung")


def drain(s, y_flange, y_bottom, top, body, dn, kind):
    """The drain with its flange on y_flange, its body down to y_bottom, the outlet pipe down to
    PIPE_END; top is the height of the roof surface above it."""
    r = body / 2
    rc = dn / 2 + 15
    ro = dn / 2
    layer = "DETAIL_ABLAUF"
    s.rect(layer, -r, y_flange, r, y_flange + 10)
    s.poly(layer, [(-rc, max(top, y_flange + 10)), (-rc, y_bottom), (-ro, y_bottom),
                   (-ro, PIPE_END)])
    s.poly(layer, [(rc, max(top, y_flange + 10)), (rc, y_bottom), (ro, y_bottom), (ro, PIPE_END)])
    top = max(top, y_flange + 10)
    if kind == "pressure":
        # The anti-vortex plate on its legs.
        s.rect(layer, -r * 0.8, top + 40, r * 0.8, top + 50)
        s.line(layer, (-rc, top), (-rc, top + 40))
        s.line(layer, (rc, top), (rc, top + 40))
    elif kind == "gravity":
        # The gravel guard, a dome of slots.
        s.poly(layer, [(-rc - 20, top), (-rc, top + 80), (rc, top + 80), (rc + 20, top)])
        for x in range(int(-rc) + 20, int(rc), 20):
            s.line(layer, (x, top + 10), (x, top + 70))
    elif kind == "balcony":
        # The grate flush with the surface.
        s.rect(layer, -rc - 10, top, rc + 10, top + 15)
        for x in range(int(-rc), int(rc) + 1, 15):
            s.line(layer, (x, top), (x, top + 15))
    else:
        # The emergency drain's damming ring and its plate.
        s.rect(layer, -r * 0.6, top, -r * 0.6 + 10, top + 35)
        s.rect(layer, r * 0.6 - 10, top, r * 0.6, top + 35)
        s.rect(layer, -r * 0.8, top + 60, r * 0.8, top + 70)
    s.label(y_flange + 5, "Dachablauf DN %d" % dn)
    return top


def flat_roof(s, roof, deck_kind, body, dn, kind):
    opening = dn / 2 + 25
    flange = body / 2
    y_bottom = deck(s, deck_kind, opening)
    y = 0
    if roof == "UMKEHR":
        # Sealing on the deck, the insulation and the gravel above it: the drain reaches up
        # through both with its raising element.
        sealing(s, BARRIER, flange)
        y = insulation(s, BARRIER, INSULATION, flange, "Extruderschaum 160 mm")
        both_sides(dn / 2 + 15, lambda o, i: s.rect("DETAIL_KIES", min(o, i), y, max(o, i),
                                                     y + GRAVEL))
        s.label(y + GRAVEL / 2, "Kiesschüttung 50 mm")
        drain(s, BARRIER, y_bottom, y + GRAVEL, body, dn, kind)
        return
    if roof == "WARMDAMPF":
        both_sides(opening, lambda o, i: s.line("DETAIL_DAMPFSPERRE", (o, BARRIER), (i, BARRIER)))
        s.label(BARRIER, "Dampfsperre")
        y = BARRIER
    y = insulation(s, y, INSULATION, opening, "Wärmedämmung 160 mm")
    if roof == "KALT":
        # The ventilated gap and the boarding that carries the sealing.
        s.label(y + GAP / 2, "Luftschicht 100 mm")
        y += GAP
        both_sides(opening, lambda o, i: s.rect("DETAIL_SCHALUNG", min(o, i), y, max(o, i),
                                                y + BOARDING))
        s.label(y + BOARDING / 2, "Schalung 24 mm")
        y += BOARDING
    sealing(s, y, flange)
    drain(s, y, y_bottom, y, body, dn, kind)


def gutter(s, body, dn, kind):
    """A box gutter 500 wide, 160 deep, set into the insulation; the drain in its bottom."""
    opening = dn / 2 + 25
    y_bottom = deck(s, "BETON", opening)
    half = 250
    bottom = 40
    both_sides(opening, lambda o, i: s.rect("DETAIL_DAEMMUNG", min(o, i), 0, max(o, i), bottom))
    both_sides(half, lambda o, i: s.rect("DETAIL_DAEMMUNG", min(o, i), bottom, max(o, i),
                                         bottom + INSULATION))
    s.label(bottom + INSULATION / 2, "Wärmedämmung 160 mm")
    top = bottom + INSULATION
    s.poly("DETAIL_RINNE", [(-half - 60, top), (-half, top), (-half, bottom), (-body / 2, bottom)])
    s.poly("DETAIL_RINNE", [(half + 60, top), (half, top), (half, bottom), (body / 2, bottom)])
    s.label(top - 40, "Kastenrinne 500 x 160")
    both_sides(half + 60, lambda o, i: s.line("DETAIL_ABDICHTUNG", (o, top), (i, top)))
    s.label(top, "Abdichtung")
    drain(s, bottom, y_bottom, bottom, body, dn, kind)


def detail(title, body, dn, kind, variant):
    def draw(msp):
        s = Section(msp)
        if variant == "RINNE":
            gutter(s, body, dn, kind)
            caption = "Rinne"
        else:
            roof, deck_kind = split_build_up("WARMDAMPFBETON" if variant == "ALLE" else variant)
            flat_roof(s, roof, deck_kind, body, dn, kind)
            caption = "alle Dachaufbauten" if variant == "ALLE" else "%s, %s" % (
                ROOF_NAMES[roof], "Beton" if deck_kind == "BETON" else "Metall")
        s.line("DETAIL_ACHSE", (0, PIPE_END - 20), (0, 400))
        s.write_labels()
        s.text(-WIDTH, PIPE_END - 60, "%s - %s" % (title, caption))
    return draw


def main(root):
    for folder, details in DETAILS.items():
        out = os.path.join(root, "Kataloge", folder, "Mmd", "Detail")
        os.makedirs(out, exist_ok=True)
        for name, title, body, dn, kind, variants in details:
            for variant in variants:
                doc = new_drawing()
                for layer, colour in LAYERS.items():
                    doc.layers.add(layer, color=colour)
                detail(title, body, dn, kind, variant)(doc.modelspace())
                doc.saveas(os.path.join(out, "%s_%s.dxf" % (name, variant)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Data")
