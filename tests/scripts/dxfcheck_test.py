#!/usr/bin/python3
"""Tests of scripts/dxfcheck.py, the independent DXF checker and renderer, run as a user runs it.

Pictures are checked by their pixels: where the dark lines of a small drawing fall, measured
against the drawing's extents as the view projects them by hand. Run by ctest, one test case a
class: `/usr/bin/python3 tests/scripts/dxfcheck_test.py CLASS`. A machine without python3-ezdxf
or matplotlib fails here, as the checker itself would.
"""
import math
import os
import subprocess
import sys
import tempfile
import unittest

import ezdxf
import matplotlib.image
import numpy

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts/dxfcheck.py")

SQRT2, SQRT6 = math.sqrt(2.0), math.sqrt(6.0)


def iso(x, y, z):
    """Where the iso view (seen along (-1, 1, -1)) puts a point: right, up in the picture."""
    return (x + y) / SQRT2, (y - x) / SQRT6 + z * math.sqrt(2.0 / 3.0)


class CheckerRun:
    def __init__(self, folder):
        self.folder = folder

    def __call__(self, doc, *options, picture=True):
        drawing = os.path.join(self.folder, "drawing.dxf")
        png = os.path.join(self.folder, "picture.png")
        if os.path.exists(png):
            os.remove(png)
        if doc is not None:
            doc.saveas(drawing)
        args = [drawing] + ([png] if picture else []) + list(options)
        run = subprocess.run(
            ["/usr/bin/python3", CHECKER] + args, capture_output=True, text=True, timeout=300
        )
        self.output = run.stdout + run.stderr
        self.picture = png if os.path.exists(png) else None
        return run.returncode


class Picture:
    """A rendered picture's dark pixels (lines drawn black on white)."""

    def __init__(self, path):
        pixels = matplotlib.image.imread(path)
        self.height, self.width = pixels.shape[0], pixels.shape[1]
        self.dark = pixels[:, :, :3].mean(axis=2) < 0.5
        rows = numpy.flatnonzero(self.dark.any(axis=1))
        cols = numpy.flatnonzero(self.dark.any(axis=0))
        if not len(rows):
            self.top = self.bottom = self.left = self.right = None
            return
        self.top, self.bottom = int(rows[0]), int(rows[-1])
        self.left, self.right = int(cols[0]), int(cols[-1])

    def aspect(self):
        """Height over width of what is drawn."""
        return (self.bottom - self.top) / (self.right - self.left)

    def place(self, extents, point):
        """The pixel (column, row) of a point in the picture plane, given the plane's extents
        (x0, y0, x1, y1) of what is drawn."""
        x0, y0, x1, y1 = extents
        col = self.left + (point[0] - x0) / (x1 - x0) * (self.right - self.left)
        row = self.top + (y1 - point[1]) / (y1 - y0) * (self.bottom - self.top)
        return round(col), round(row)

    def dark_share(self, col, row_from, row_to):
        """The share of the rows from..to that are dark at the column (one pixel either side)."""
        rows = range(min(row_from, row_to), max(row_from, row_to) + 1)
        band = self.dark[rows.start : rows.stop, max(col - 1, 0) : col + 2]
        return float(band.any(axis=1).mean())


def new_drawing():
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    return doc, doc.modelspace()


def wall(layout, thickness=2500.0, **attribs):
    """A wall 4000 long and 200 wide as its outline at the floor, standing by its thickness."""
    return layout.add_lwpolyline(
        [(0, 0), (4000, 0), (4000, 200), (0, 200)],
        close=True,
        dxfattribs={"thickness": thickness, "color": 7, **attribs},
    )


class Base(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.check = CheckerRun(self.folder.name)

    def render(self, doc, *options):
        code = self.check(doc, "--width", "200", "--dpi", "100", *options)
        self.assertEqual(code, 0, self.check.output)
        self.assertIsNotNone(self.check.picture, self.check.output)
        return Picture(self.check.picture)


class ThickEntities(Base):
    def test_a_wall_stands_in_the_iso_view_in_model_space_and_in_a_block(self):
        # The wall's corners and their tops, as the iso view projects them.
        corners = [(0, 0), (4000, 0), (4000, 200), (0, 200)]
        projected = [iso(x, y, z) for x, y in corners for z in (0, 2500)]
        xs, ys = [p[0] for p in projected], [p[1] for p in projected]
        extents = (min(xs), min(ys), max(xs), max(ys))
        # Lying flat it would be 1714.6 high for 2969.8 wide; standing 2500 it is 3755.9 high.
        standing = (extents[3] - extents[1]) / (extents[2] - extents[0])
        self.assertAlmostEqual(standing, 3755.9 / 2969.8, places=3)

        def in_model_space():
            doc, msp = new_drawing()
            wall(msp)
            return doc

        def in_a_block():
            doc, msp = new_drawing()
            wall(doc.blocks.new("WAND"))
            msp.add_blockref("WAND", (0, 0))
            return doc

        for name, make in (("model space", in_model_space), ("block", in_a_block)):
            with self.subTest(name):
                picture = self.render(make(), "--view", "iso")
                self.assertAlmostEqual(picture.aspect(), standing, delta=0.02 * standing)
                # The upright edge at the far end (4000, 0) runs from the floor to the top.
                col, floor = picture.place(extents, iso(4000, 0, 0))
                _, top = picture.place(extents, iso(4000, 0, 2500))
                self.assertGreater(picture.dark_share(col, floor, top), 0.95)

    def test_a_wall_seen_from_above_is_its_outline(self):
        doc, msp = new_drawing()
        wall(msp)
        picture = self.render(doc)
        self.assertAlmostEqual(picture.aspect(), 200 / 4000, delta=0.01)
        # Across the middle of the wall only its two end lines are drawn.
        middle = (picture.top + picture.bottom) // 2
        dark = numpy.flatnonzero(picture.dark[middle]).tolist()
        self.assertTrue(dark)
        self.assertTrue(all(c <= picture.left + 3 or c >= picture.right - 3 for c in dark), dark)

    def test_a_thickness_follows_the_extrusion_direction(self):
        # A line at the floor with 500 of thickness, and a line 1000 above it: seen from the
        # front, the thickness extrudes the first downwards when its extrusion points down.
        for extrusion, low, high in (((0, 0, -1), -500, 1000), ((0, 0, 1), 0, 1000)):
            with self.subTest(extrusion=extrusion):
                doc, msp = new_drawing()
                msp.add_line(
                    (0, 0, 0), (1000, 0, 0), dxfattribs={"thickness": 500, "extrusion": extrusion}
                )
                msp.add_line((0, 0, 1000), (1000, 0, 1000))
                picture = self.render(doc, "--view", "front")
                self.assertAlmostEqual(picture.aspect(), (high - low) / 1000, delta=0.02)
                # Its ends stand as upright lines from the floor to the thickness.
                extents = (0, low, 1000, high)
                col, floor = picture.place(extents, (1000, 0))
                _, raised = picture.place(extents, (1000, 500 * extrusion[2]))
                self.assertGreater(picture.dark_share(col, floor, raised), 0.95)

    def test_a_circle_with_a_thickness_stands_as_a_cylinder_with_its_outline(self):
        doc, msp = new_drawing()
        msp.add_circle((0, 0), 500, dxfattribs={"thickness": 1000})
        picture = self.render(doc, "--view", "iso")
        # The floor circle is an ellipse 1000 wide and 577.4 high; the top one lies 816.5 above.
        extents = (-500, -500 / math.sqrt(3), 500, 500 / math.sqrt(3) + 1000 * math.sqrt(2 / 3))
        self.assertAlmostEqual(picture.aspect(), 1393.9 / 1000, delta=0.03)
        # Its sides: upright lines where the ellipses are widest.
        for x in (-500, 500):
            col, floor = picture.place(extents, (x, 0))
            _, top = picture.place(extents, (x, 1000 * math.sqrt(2 / 3)))
            self.assertGreater(picture.dark_share(col, floor, top), 0.95, x)


class Options(Base):
    def test_width_is_millimetres(self):
        doc, msp = new_drawing()
        wall(msp)
        # 210 mm at 100 dpi: 826.8 pixels.
        self.assertEqual(self.check(doc, "--width", "210", "--dpi", "100"), 0, self.check.output)
        self.assertAlmostEqual(Picture(self.check.picture).width, 826.8, delta=1)

    def test_a_picture_too_wide_is_refused_and_a_tall_one_drawn_within_the_bounds(self):
        doc, msp = new_drawing()
        msp.add_line((0, 0), (100, 0))
        self.assertEqual(self.check(doc, "--width", "5000", "--dpi", "150"), 2)
        self.assertIn("29528 pixels wide; at most 16384", self.check.output)
        self.assertIsNone(self.check.picture)
        # 100 mm wide at 100 dpi for a drawing 1000 times as high as wide: 393,700 pixels high.
        msp.add_line((0, 0), (0, 100000))
        self.assertEqual(self.check(doc, "--width", "100", "--dpi", "100"), 0, self.check.output)
        self.assertIn("NOTE the picture would be", self.check.output)
        picture = Picture(self.check.picture)
        self.assertLessEqual(picture.height, 16384)
        self.assertLessEqual(picture.height * picture.width, 40_000_000)
        self.assertIsNotNone(picture.top)

    def test_all_layers_draws_layers_that_are_off_or_frozen(self):
        for state in ("off", "frozen"):
            with self.subTest(state):
                doc, msp = new_drawing()
                layer = doc.layers.add("OG1")
                layer.off() if state == "off" else layer.freeze()
                msp.add_line((0, 0), (1000, 0))
                msp.add_line((0, 0), (0, 1000), dxfattribs={"layer": "OG1"})
                self.assertLess(self.render(doc).aspect(), 0.1)
                self.assertAlmostEqual(self.render(doc, "--all-layers").aspect(), 1.0, delta=0.05)

    def test_no_absolute_paths_finds_every_file_a_drawing_names(self):
        def drawing(paths):
            doc, msp = new_drawing()
            image = doc.add_image_def(paths["image"], size_in_pixel=(64, 64))
            msp.add_image(image, insert=(0, 0), size_in_units=(10, 10))
            underlay = doc.add_underlay_def(paths["underlay"], fmt="pdf", name="1")
            msp.add_underlay(underlay, insert=(0, 0))
            doc.add_xref_def(paths["xref"], "WAENDE")
            doc.styles.new("SCHRIFT", dxfattribs={"font": paths["font"]})
            line = msp.add_line((0, 0), (100, 0))
            line.set_hyperlink(paths["link"])
            return doc

        bound = {
            "image": "/home/planer/bilder/grundriss.png",
            "underlay": "C:\\Plaene\\lageplan.pdf",
            "xref": "\\\\server\\projekte\\waende.dxf",
            "font": "/usr/share/fonts/truetype/schrift.ttf",
            "link": "file:///home/planer/datenblatt.pdf",
        }
        relative = {
            "image": "bilder/grundriss.png",
            "underlay": "lageplan.pdf",
            "xref": "..\\waende.dxf",
            "font": "arial.ttf",
            "link": "https://example.com/datenblatt.pdf",
        }
        self.assertEqual(self.check(drawing(bound), picture=False), 0, self.check.output)
        self.assertEqual(
            self.check(drawing(bound), "--no-absolute-paths", picture=False), 1, self.check.output
        )
        for kind, path in bound.items():
            with self.subTest(kind):
                self.assertIn(f"names a file by an absolute path {path!r}", self.check.output)
        self.assertEqual(self.check.output.count("PROBLEM"), len(bound), self.check.output)
        self.assertEqual(
            self.check(drawing(relative), "--no-absolute-paths", picture=False),
            0,
            self.check.output,
        )


class Meshes(Base):
    def test_a_face_that_uses_a_vertex_the_mesh_lacks_is_a_problem(self):
        def drawing(last_index):
            doc, msp = new_drawing()
            mesh = msp.add_polyface()
            mesh.append_faces([[(0, 0, 0), (10, 0, 0), (10, 10, 0)], [(10, 10, 0), (0, 10, 0), (0, 0, 0)]])
            # Faces A-B-C and C-D-A share their corners: 4 vertices; the last face's last corner
            # is set by hand.
            faces = [v for v in mesh.vertices if v.is_face_record]
            faces[-1].dxf.vtx2 = last_index
            return doc

        self.assertEqual(self.check(drawing(1), picture=False), 0, self.check.output)
        self.assertEqual(self.check(drawing(-4), picture=False), 0, self.check.output)
        for beyond in (5, -5, 9):
            with self.subTest(beyond):
                self.assertEqual(self.check(drawing(beyond), picture=False), 1, self.check.output)
                self.assertIn(f"face 2 uses vertex {abs(beyond)} of 4", self.check.output)
                self.assertIn("problems=1", self.check.output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
