#!/usr/bin/python3
"""Writes the frame element blocks of the installation walls as DXF (R2000, millimetres).

Usage: /usr/bin/python3 scripts/make-frame-blocks.py data/Data/bathsuite

Each block is drawn in its element's plane: x along the element, y its plane's y axis and z its
normal (away from the reference face). A profile is drawn 1 mm long and scaled by its length; its
axis runs along x at y 0, z 20, so its section spans y -20..20 and z 0..40. Connectors, clamps and
brackets are centred on y 0 as well, so that they sit on the profile they join.
The files whose names start with "_" are the simplified drawings.
"""
import math
import os
import sys

from blockfiles import box, write_block


def rectangle(msp, points):
    for a, b in zip(points, points[1:] + points[:1]):
        msp.add_line(a, b)


def profile(msp):
    # A C-rail 40 x 40 around its axis (y 0, z 20): web on the reference face, two flanges.
    box(msp, 0, 1, -20, 20, 0, 2)
    box(msp, 0, 1, -20, -18, 0, 40)
    box(msp, 0, 1, 18, 20, 0, 40)
    # Its axis, which the hand tools measure from and a planner picks it by.
    msp.add_line((0, 0, 20), (1, 0, 20))


def simple_profile(msp):
    rectangle(msp, [(0, -20, 20), (1, -20, 20), (1, 20, 20), (0, 20, 20)])
    msp.add_line((0, 0, 20), (1, 0, 20))


def connector(msp):
    # A right-angled connector: the insertion point is the inner corner where the two profiles it
    # joins meet, x runs along the face of one and z along the face of the other. Its two legs,
    # 60 long, lie on those faces inside that corner, so the connector never reaches behind either
    # profile: at an acute corner of a wall the space behind a profile is the building wall.
    box(msp, 0, 60, -15, 15, 0, 3)
    box(msp, 0, 3, -15, 15, 0, 60)


def connector_half(msp):
    # One half of a hinged connector: a plate from the hinge at x = 61 back to x = 0.
    box(msp, 0, 61, -15, 15, -3, 0)


def connector45(msp):
    # The connector for profiles meeting at 45 degrees, placed like the right-angled one: z along
    # the face of one profile, the face of the other at 45 degrees between x and z. Its two legs,
    # 61 long, lie on those two faces, each 3 thick towards the space between the profiles, so it
    # stays in the acute corner and never reaches behind the profile that lies at 45 degrees.
    # Both legs start 3 from the apex, where the other leg's thickness would reach into a profile.
    box(msp, 0, 3, -15, 15, 3, 61)
    a = math.pi / 4
    along = (math.cos(a), math.sin(a))
    inward = (-math.sin(a), math.cos(a))
    for y in (-15, 15):
        pts = [(along[0] * t + inward[0] * d, y, along[1] * t + inward[1] * d)
               for t, d in ((3, 0), (61, 0), (61, 3), (3, 3))]
        rectangle(msp, pts)
    for t, d in ((3, 0), (61, 0), (61, 3), (3, 3)):
        x, z = along[0] * t + inward[0] * d, along[1] * t + inward[1] * d
        msp.add_line((x, -15, z), (x, 15, z))


def joint_screw(msp):
    msp.add_circle((0, 0), 6)
    msp.add_circle((0, 0), 6, dxfattribs={"elevation": 40})
    msp.add_line((0, 0, -5), (0, 0, 45))


def simple_line(length):
    def draw(msp):
        msp.add_line((0, 0, 0), (length, 0, 0))
    return draw


def simple_connector(msp):
    # The two legs of the right-angled connector as lines.
    msp.add_line((60, 0, 0), (0, 0, 0))
    msp.add_line((0, 0, 0), (0, 0, 60))


def simple_connector45(msp):
    # The two legs of the 45-degree connector as lines.
    a = math.pi / 4
    msp.add_line((61 * math.cos(a), 0, 61 * math.sin(a)), (0, 0, 0))
    msp.add_line((0, 0, 0), (0, 0, 61))


def double_connector(msp):
    # A strap 3 thick lying on the faces of the two profiles it couples (the insertion point lies
    # on them, x points away from the profiles), spanning 133 mm across them (scaled for shorter
    # distances). Like the angle connector it stays within the cladding that covers the frame: a
    # strap on the top rails must not stand out of the wall's top.
    box(msp, 0, 3, -20, 20, -66.5, 66.5)


def clamp(msp):
    # Hooks into a profile's channel from the strap.
    box(msp, -25, 3, -25, 25, -4, 4)


def bracket(msp):
    # An angle bracket 50 x 50, 40 wide, 3 thick.
    box(msp, 0, 50, -20, 20, 0, 3)
    box(msp, 0, 3, -20, 20, 0, 50)


def bracket2(msp):
    # The small bracket that holds a stiffener where it cannot reach the back: 40 x 40, 30 wide,
    # 2 thick.
    box(msp, 0, 40, -15, 15, 0, 2)
    box(msp, 0, 2, -15, 15, 0, 40)


BLOCKS = {
    "Profil": profile,
    "Verbinder": connector,
    "Verbinder2": connector_half,
    "Verbinder45": connector45,
    "GelenkSchraube": joint_screw,
    "Doppelverbinder": double_connector,
    "Klammer": clamp,
    "Winkel": bracket,
    "Winkel2": bracket2,
    "_Profil": simple_profile,
    "_Verbinder": simple_connector,
    "_Verbinder2": simple_line(61),
    "_Verbinder45": simple_connector45,
    "_GelenkSchraube": lambda msp: msp.add_circle((0, 0), 6),
}


def main(folder):
    for name, draw in BLOCKS.items():
        write_block(os.path.join(folder, name + ".dxf"), draw)


if __name__ == "__main__":
    main(sys.argv[1])
