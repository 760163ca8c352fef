#!/usr/bin/python3
"""Prints each paper layout of a drawing with its viewports and renders it to PNG.

Usage: check_layouts.py DRAWING.dxf OUTFOLDER
One line per layout: name, then per viewport id:direction:frozen-layer-count, then the number of
dimensions on the sheet. Exit 2 when the file cannot be read.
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
from ezdxf.addons.drawing.matplotlib import qsave
for layout in doc.layouts:
    if layout.name == "Model":
        continue
    parts = [layout.name]
    for vp in layout.query("VIEWPORT"):
        d = vp.dxf.view_direction_vector
        frozen = vp.frozen_layers or []
        parts.append(f"{vp.dxf.id}:{d.x:.3f},{d.y:.3f},{d.z:.3f}:{len(frozen)}")
    parts.append(f"dims={len(layout.query('DIMENSION'))}")
    print("|".join(parts))
    if len(layout):
        try:
            qsave(layout, f"{sys.argv[2]}/{layout.name}.png", bg="#FFFFFF", dpi=100)
        except Exception as e:
            print(f"RENDER FAILED {layout.name}: {e}")
