#!/usr/bin/python3
"""Prints each paper layout of a drawing with its viewports and renders it to PNG.

Usage: check_layouts.py DRAWING.dxf OUTFOLDER
One line per layout: name, then per viewport id:direction:frozen layer names (sorted, joined by
";"), then the number of dimensions on the sheet. Exit 2 when the file cannot be read.

The picture shows the sheet as it prints: its own entities, and inside each viewport's frame the
model seen along the viewport's direction (the display plane of the direction's arbitrary axes,
as DXF readers take it), scaled and centred by the viewport's view, clipped to its frame, without
the layers frozen in it or in the drawing.
"""
import sys
import ezdxf

try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception as e:  # unreadable is a finding of the test, not a crash
    print(f"UNREADABLE {e}")
    sys.exit(2)
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
from matplotlib.patches import Rectangle
from ezdxf import disassemble
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
from ezdxf.math import OCS, Vec3

MM = 72 / 25.4  # points per paper millimetre at the figure's size


def hidden_layers():
    return {layer.dxf.name for layer in doc.layers if layer.is_frozen() or layer.is_off()}


def model_view(ax, vp, hidden):
    """The model inside the viewport's frame, seen along its direction."""
    cx, cy = vp.dxf.center.x, vp.dxf.center.y
    w, h = vp.dxf.width, vp.dxf.height
    frame = Rectangle((cx - w / 2, cy - h / 2), w, h, fill=False, lw=0.6, ec="#808080")
    ax.add_patch(frame)
    if vp.dxf.view_height <= 0:
        return
    ocs = OCS(vp.dxf.view_direction_vector)
    target = Vec3(vp.dxf.view_target_point)
    centre = vp.dxf.view_center_point
    scale = h / vp.dxf.view_height
    skip = hidden | set(vp.frozen_layers or [])

    def paper(p):
        q = ocs.from_wcs(Vec3(p) - target)
        return cx + (q.x - centre.x) * scale, cy + (q.y - centre.y) * scale

    entities = [e for e in doc.modelspace() if e.dxf.get("layer", "0") not in skip]
    for entity in disassemble.recursive_decompose(entities):
        kind = entity.dxftype()
        if kind in ("TEXT", "ATTRIB", "MTEXT"):
            text = entity.plain_text() if kind == "MTEXT" else entity.dxf.text
            size = entity.dxf.get("char_height" if kind == "MTEXT" else "height", 2.5)
            if kind == "MTEXT":
                at = entity.dxf.insert
            else:  # in the text's own plane, at its alignment point when it has one
                aligned = entity.dxf.get("halign", 0) or entity.dxf.get("valign", 0)
                at = entity.dxf.get("align_point") if aligned else None
                at = entity.ocs().to_wcs(at if at is not None else entity.dxf.insert)
            x, y = paper(at)
            item = ax.text(x, y, text, fontsize=max(size * scale * MM, 0.5), ha="center",
                           va="center")
            item.set_clip_on(True)
            item.set_clip_path(frame)
            continue
        for primitive in disassemble.to_primitives([entity]):
            if primitive.mesh is not None:
                mesh = primitive.mesh
                for face in mesh.faces:
                    points = [paper(mesh.vertices[i]) for i in face] + [
                        paper(mesh.vertices[face[0]])]
                    line, = ax.plot(*zip(*points), lw=0.3, color="#4060a0")
                    line.set_clip_path(frame)
                continue
            points = [paper(v) for v in primitive.vertices()]
            if len(points) > 1:
                line, = ax.plot(*zip(*points), lw=0.5, color="black")
                line.set_clip_path(frame)


def render(layout, path):
    fig = plt.figure(figsize=(420 / 25.4, 297 / 25.4), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_xlim(0, 420)
    ax.set_ylim(0, 297)
    ax.set_aspect("equal")
    ax.axis("off")
    Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(
        layout, finalize=False, filter_func=lambda e: e.dxftype() != "VIEWPORT")
    ax.set_xlim(0, 420)
    ax.set_ylim(0, 297)
    hidden = hidden_layers()
    for vp in layout.query("VIEWPORT"):
        if vp.dxf.id != 1:
            model_view(ax, vp, hidden)
    fig.savefig(path, facecolor="white")
    plt.close(fig)


for layout in doc.layouts:
    if layout.name == "Model":
        continue
    parts = [layout.name]
    for vp in layout.query("VIEWPORT"):
        d = vp.dxf.view_direction_vector
        frozen = ";".join(sorted(vp.frozen_layers or []))
        parts.append(f"{vp.dxf.id}:{d.x:.3f},{d.y:.3f},{d.z:.3f}:{frozen}")
    parts.append(f"dims={len(layout.query('DIMENSION'))}")
    print("|".join(parts))
    if len(layout):
        try:
            render(layout, f"{sys.argv[2]}/{layout.name}.png")
        except Exception as e:
            print(f"RENDER FAILED {layout.name}: {e}")
