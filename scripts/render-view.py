#!/usr/bin/python3
"""Renders the model space of a DXF drawing to a PNG, seen from above or from the front.

Usage: /usr/bin/python3 scripts/render-view.py DRAWING.dxf PICTURE.png [plan|front]

"front" looks along +Y (the room's side of walls drawn along world X with the room towards -Y):
world X stays across the picture and world Z becomes its height.
"""
import sys

import ezdxf
from ezdxf.math import Matrix44


def main(source, picture, view):
    doc = ezdxf.readfile(source)
    msp = doc.modelspace()
    if view == "front":
        # (x, y, z) -> (x, z, -y): the drawing turned so that its front faces the viewer.
        turn = Matrix44.x_rotate(-3.141592653589793 / 2)
        for entity in list(msp):
            try:
                entity.transform(turn)
            except (NotImplementedError, AttributeError, ezdxf.DXFError):
                entity.destroy()
    import matplotlib
    matplotlib.use("Agg")
    from ezdxf.addons.drawing.matplotlib import qsave
    qsave(msp, picture, bg="#FFFFFF", dpi=150, size_inches=(12, 8))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "plan")
