"""What the block-file scripts share: a new millimetre drawing, written as one block file, and the
edges of a box."""
import os

import ezdxf


def new_drawing():
    """An empty R2000 drawing in millimetres."""
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    return doc


def write_block(path, draw):
    """Writes the block file at path (its folder made when missing) with what draw puts into the
    model space."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    doc = new_drawing()
    draw(doc.modelspace())
    doc.saveas(path)


def box(msp, x0, x1, y0, y1, z0, z1):
    """The twelve edges of a box."""
    c = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    for i, a in enumerate(c):
        for b in c[i + 1:]:
            if sum(1 for k in range(3) if a[k] != b[k]) == 1:
                msp.add_line(a, b)
