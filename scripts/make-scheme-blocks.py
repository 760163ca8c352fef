#!/usr/bin/python3
"""Writes the fitting blocks, the scheme drawing's manifold, bend, sewer and floor-heating manifold
blocks as DXF (R2000, millimetres).

Usage: /usr/bin/python3 scripts/make-scheme-blocks.py data/Data

Connection points are attribute definitions whose tag names them: "P<n>" is a point of any
medium, "VL"/"RL"/"SW" a point of flow, return or waste water.

- Fittings/FIT_R15 ... FIT_R165 (bends, legs at 0 and n degrees), FIT_T, FIT_T60, FIT_T45 (tees,
  the run at 0 and 180 degrees, the branch at 90, 120 and 135 between them: the branch is "P2",
  as on FIT_TF and the cross tee, where the pipe breaks and the scheme tools look for it),
  FIT_KT (cross tee, 0, 90, 180,
  270), FIT_DA45 (double branch, run at 0 and 180, branches at 135 and 225), FIT_R90K (the bend
  at a connection circle: one leg at 0 and a circle of radius 0.25 round the base point). The
  fittings have unit leg length and are inserted with the leg length as scale: each leg is a line
  from the base point, its far end a generic point "P<n>" in leg order, so that a pipe ending at
  a leg meets a connection point there.
- Fittings/VV_L01 ... VV_L16, VV_R01 ... VV_R16: manifold outlet bars. The base point is the
  inlet "P1"; the bar runs 50 per outlet plus 50 to the right ("R") or the left ("L") to its
  far end "P2"; outlet k ("P<k+2>") stands 50 above the bar, 50 k from the inlet.
- Symbol Toolbars/<trade>/Symbols/pex_starr: the plastic manifold, "P1" and "P2" 50 either side
  of the base point, the outlet "P3" 50 above it.
- Symbol Toolbars/<trade>/Symbols/S_R90, H_R90, G_R90: the riser bend, 10 long along x between
  "P1" and "P2" (drawn turned a quarter onto the riser).
- Symbol Toolbars/<trade>/Symbols/S_12, G_12: the start of a riser, drawn turned three quarters
  so that its x axis points down from the riser's foot (the converter draws it 25 times larger):
  a stem 4 long, a shut-off valve 4 long and 4 wide, a stem 2 long and a cap 6 wide; "P1" at
  the riser's foot.
  Symbol Toolbars/Heizung/Symbols/H_12: the heat source under a flow and a return riser, drawn
  turned the same way at the flow riser's foot with the distance of the two risers as its scale:
  stems 0.5 long under both risers (y 0 and 1, "P1" and "P2") and the boiler's box below them.
- Symbol Toolbars/Sanitaer/Symbols/S_98: the sewer connection, 200 wide and 200 high, its
  waste-water point "SW1" at the base point; S_RBL: the roof vent hood over the base point,
  where the vent line ends ("P1").
- PTManifolds/FBHVVL01 ... FBHVVL24: floor-heating manifolds, the flow bar 300 and the return
  bar 200 above the base point, their feeds "VL1" and "RL1" 50 left of the bars' left ends.
- PTManifolds/FBHVDL01 ... FBHVDL24: the same manifolds seen from above, for plans: the cabinet
  110 deep in front of the base point (the wall), the flow bar 75 and the return bar 35 out
  from the wall, their feeds "VL1" and "RL1" 50 left of the cabinet, one stub per circuit.
- Labels/Heizung_FBH-Verteiler: the floor-heating manifold label, 60 wide and 20 high above
  its base point: number "VE_NR" and name "VE_NAME", heat output "QNORM+", mass flow "MS+",
  pressure loss "DP_MBAR+", connections "N" and water volume "WI+" (text height 2.5).
- Symbol Toolbars/Heizung/Symbols/X_KESSELKomponente_V: the boiler, 400 wide and 600 high above
  the base point, its flow "VL1" leaving the top 100 right of the middle, its return "RL1"
  entering 100 left of it.
- Labels/Heizung_Strang: the heating strand label, 40 wide and 11 high above its base point,
  showing the strand's number "NR" and name "NAME" over its flow and return temperatures "VLT"
  and "RLT" (text height 2.5, like the label texts written without it).
- Labels/Strang: the strand label of the other trades, 40 wide and 5.5 high above its base
  point, showing the strand's number "NR" and name "NAME" (no temperatures).
- Symbol Toolbars/Heizung/Symbols/H_PUFFERSPEICHER: the buffer tank, 0.3185 wide and 0.637 high
  over the middle of its bottom (the scheme draws it 1569.8587... times larger: 500 x 1000),
  its flow pair "P1" and "P2" at the top corners, its return pair "P3" and "P4" at the bottom
  corners, so that a level pipe along its top or bottom edge is cut between the pair.
- Symbol Toolbars/Sanitaer/Symbols/S_45: the floor manifold, 400 wide and 200 high above the
  base point, fed from below: cold water "KW1" 100 right and warm water "WW1" 100 left of the
  base point, so that the cold outlet bar runs off to the right and the warm one to the left.
- Symbol Toolbars/Sanitaer/Symbols/X_TEZ_FWS_HS_V: the fresh-water station with circulation,
  300 wide and 500 high above the base point, drawn to be exploded: three stubs 50 long leave
  its foot, cold water "KW1" 100 left of the base point, warm water "WW1" under it and
  circulation "ZK1" 100 right of it, each point at its stub's lower end.
- planlib/Wohnungsstationen/HS_TE_WoSt_L, HS_TE_WoSt_R, HS_TEZ_WoSt_L, HS_TEZ_WoSt_R: the flat
  stations that the planning library's station dialog offers, 400 wide and 600 high above the
  base point, with a heat exchanger drawn inside. Stubs 50 long leave the foot: the heating
  network's flow "VL1" and return "RL1" on the side of the name (left for "_L", right for
  "_R", 150 and 100 out from the middle), cold water "KW1" and warm water "WW1" on the other
  side (100 and 150 out), and with circulation ("_TEZ_") "ZK1" under the middle.
  planlib/Wohnungsstationen/3D/ (same names): the stations for 3D drawings, a box 400 wide, 150
  deep and 600 high standing on the base line (its front in the XZ plane, its back at y 150) with
  the heat exchanger marked on the front; the stubs leave the front's foot towards -y, so that the
  connection points lie where the plan symbol has them.
- Inline armatures that the drawings insert by name, each along x with its inlet "P1" on the
  left and its outlet "P2" on the right end of a stub (the pump's tags the other way round, its
  arrow pointing to the right): the heating manifold lanes' pump H_PUMP2, check valve H_731 and strainer H_SF; the meters of the floor manifolds, EN806_6_10_8 and
  S_Wasserzaehler_CHE (500 long like S_4102); the house connection rows of the EN806 variant
  (EN806_6_3_1 valve, EN806_6_7_10 filter, EN806_6_6_5 non-return valve, EN806_HWZ and
  EN806_HWZ_R meters) and of the Swiss variant (SVGW_EH house entry, SIA410_FILTER_DRV and
  EN806_FILTER_DRV filter with pressure reducer, SIA410_DRV and EN806_6_3_12 pressure reducer,
  SVGW_DEA booster, SIA410_HWZ_L and SIA410_HWZ_R meters); the gas main shut-off G_HAE.
- The transition fittings H_426 (drinking water, heating and sewerage, in both symbol folders)
  and G_NWW (gas): a reducer 4 long between "P1" and "P2", drawn at an eighth of a symbol.
- The symbols of the scheme grid that the scheme draws with pipes only and shows by their own
  block only on the canvas: Symbol Toolbars/<trade>/Symbols/TPeace (drinking water and heating),
  the branch: a run 4 long along x between "P1" and "P2" through the base point and the branch
  "P3" 2 above it; PipeRunStart and PipeRunEnd (drinking water), the start of a pipe run under
  the ceiling (a ring round its point "P1" on the base point and the run 3 along x to "P2")
  and its end (the run from "P1" 3 left of the base point to its cap at "P2" on the base point);
  S_PipeRunManifold (drinking water), the manifold under the basement ceiling: a bar 6 long over
  its feed "P1" at the base point with two outlets 1 above it; S_MainManifold and H_MainManifold
  (drinking water and heating), the main manifold: a header 6 long over its feed "P1" at the base
  point with three sockets rising from it, each with its shut-off valve.
- The consumers of the sanitary symbol library, each with its connection points at its foot:
  Symbol Toolbars/Sanitaer/Symbols/S_WC (cold water "KW1" under the cistern) and S_Waschtisch
  (cold water "KW1" 50 left and warm water "WW1" 50 right of the base point, its drain under the
  middle of the bowl), both with their waste-water point "SW1" on the base point, where the sewerage scheme joins them to the stack
  below.
"""
import math
import os
import sys

from blockfiles import box, write_block

PITCH = 50


def rectangle(msp, x0, y0, x1, y1):
    points = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    for a, b in zip(points, points[1:] + points[:1]):
        msp.add_line(a, b)


def point(msp, tag, x, y):
    """A connection point; like every symbol's, it is not shown."""
    msp.add_attdef(tag, (x, y), dxfattribs={"height": 10.0, "flags": 1})


def fitting(legs, circle=None):
    def draw(msp):
        ends = [(math.cos(math.radians(d)), math.sin(math.radians(d))) for d in legs]
        for end in ends:
            msp.add_line((0, 0), end)
        if circle:
            msp.add_circle((0, 0), circle)
        for n, end in enumerate(ends, start=1):
            msp.add_attdef("P%d" % n, end, dxfattribs={"height": 0.1, "flags": 1})
    return draw


def outlet_bar(count, direction):
    def draw(msp):
        end = direction * PITCH * (count + 1)
        rectangle(msp, min(0, end), -10, max(0, end), 10)
        point(msp, "P1", 0, 0)
        point(msp, "P2", end, 0)
        for k in range(1, count + 1):
            x = direction * PITCH * k
            msp.add_line((x, 10), (x, PITCH))
            msp.add_circle((x, PITCH), 5)
            point(msp, "P%d" % (k + 2), x, PITCH)
    return draw


def plastic_manifold(msp):
    rectangle(msp, -PITCH, -10, PITCH, 10)
    msp.add_line((-PITCH, 0), (PITCH, 0))
    msp.add_line((0, 10), (0, PITCH))
    point(msp, "P1", -PITCH, 0)
    point(msp, "P2", PITCH, 0)
    point(msp, "P3", 0, PITCH)


def riser_bend(msp):
    msp.add_line((-5, 0), (5, 0))
    msp.add_arc((0, 0), 3, 0, 180)
    point(msp, "P1", -5, 0)
    point(msp, "P2", 5, 0)


def riser_start(msp):
    msp.add_line((0, 0), (4, 0))
    rectangle(msp, 4, -2, 8, 2)
    msp.add_line((4, -2), (8, 2))
    msp.add_line((4, 2), (8, -2))
    msp.add_line((8, 0), (10, 0))
    msp.add_line((10, -3), (10, 3))
    point(msp, "P1", 0, 0)


def heat_source(msp):
    msp.add_line((0, 0), (0.5, 0))
    msp.add_line((0, 1), (0.5, 1))
    rectangle(msp, 0.5, -0.25, 1.5, 1.25)
    msp.add_line((0.5, -0.25), (1.5, 1.25))
    msp.add_line((0.5, 1.25), (1.5, -0.25))
    point(msp, "P1", 0, 0)
    point(msp, "P2", 0, 1)


def sewer_connection(msp):
    rectangle(msp, -100, 0, 100, 200)
    msp.add_line((-100, 0), (100, 200))
    msp.add_line((-100, 200), (100, 0))
    msp.add_line((0, 0), (0, -20))
    point(msp, "SW1", 0, 0)


def roof_vent(msp):
    msp.add_line((0, 0), (0, 3))
    point(msp, "P1", 0, 0)
    msp.add_line((-2, 0), (-2, 3))
    msp.add_line((2, 0), (2, 3))
    msp.add_line((-3, 3), (3, 3))
    msp.add_line((-3, 3), (0, 4))
    msp.add_line((0, 4), (3, 3))


def floor_heating_manifold(count):
    def draw(msp):
        width = PITCH * (count + 1)
        left = -width / 2
        for y, tag in ((300, "VL1"), (200, "RL1")):
            rectangle(msp, left, y - 10, left + width, y + 10)
            msp.add_line((left - PITCH, y), (left, y))
            point(msp, tag, left - PITCH, y)
        for k in range(1, count + 1):
            x = left + PITCH * k
            msp.add_line((x, 310), (x, 360))
            msp.add_line((x, 190), (x, 140))
        msp.add_line((left, 0), (left, 190))
        msp.add_line((left + width, 0), (left + width, 190))
    return draw


def floor_heating_manifold_top(count):
    def draw(msp):
        width = PITCH * (count + 1)
        left = -width / 2
        rectangle(msp, left, 0, left + width, 110)
        for y, tag in ((75, "VL1"), (35, "RL1")):
            msp.add_line((left, y), (left + width - PITCH / 2, y))
            msp.add_line((left - PITCH, y), (left, y))
            point(msp, tag, left - PITCH, y)
        for k in range(1, count + 1):
            x = left + PITCH * k
            msp.add_line((x, 110), (x, 140))
    return draw


def manifold_label(msp):
    rectangle(msp, 0, 0, 60, 20)
    msp.add_line((0, 13), (60, 13))
    for tag, x, y in (("VE_NR", 1, 15), ("VE_NAME", 10, 15), ("QNORM+", 1, 8.5),
                      ("MS+", 31, 8.5), ("DP_MBAR+", 1, 2), ("N", 31, 2), ("WI+", 41, 2)):
        msp.add_attdef(tag, (x, y), dxfattribs={"height": 2.5})


def mixer_valve(msp):
    # Three triangles meeting at the base point, each with a stub out to its point.
    for (tip_a, tip_b, stub, end) in (
        ((-20, -40), (20, -40), (0, -40), (0, -50)),
        ((-20, 40), (20, 40), (0, 40), (0, 50)),
        ((40, -20), (40, 20), (40, 0), (50, 0)),
    ):
        msp.add_line(tip_a, tip_b)
        msp.add_line((0, 0), tip_a)
        msp.add_line((0, 0), tip_b)
        msp.add_line(stub, end)
    point(msp, "P1", 0, -50)
    point(msp, "P2", 0, 50)
    point(msp, "P3", 50, 0)


def mixer_motor(msp):
    msp.add_line((0, 0), (-40, 0))
    msp.add_circle((-55, 0), 15)
    msp.add_line((-63, -7), (-63, 7))
    msp.add_line((-63, 7), (-55, 0))
    msp.add_line((-55, 0), (-47, 7))
    msp.add_line((-47, 7), (-47, -7))


def boiler(msp):
    rectangle(msp, -200, 0, 200, 600)
    # The burner's flame.
    msp.add_lwpolyline([(-60, 100), (0, 250), (60, 100)])
    msp.add_line((-100, 600), (-100, 560))
    msp.add_line((100, 600), (100, 560))
    point(msp, "VL1", 100, 600)
    point(msp, "RL1", -100, 600)


def strand_label(msp):
    rectangle(msp, 0, 0, 40, 11)
    msp.add_line((0, 5.5), (40, 5.5))
    for tag, x, y in (("NR", 1, 7), ("NAME", 8, 7), ("VLT", 1, 1.5), ("RLT", 21, 1.5)):
        msp.add_attdef(tag, (x, y), dxfattribs={"height": 2.5})


def plain_strand_label(msp):
    rectangle(msp, 0, 0, 40, 5.5)
    for tag, x, y in (("NR", 1, 1.5), ("NAME", 8, 1.5)):
        msp.add_attdef(tag, (x, y), dxfattribs={"height": 2.5})


def buffer_tank(msp):
    half, height = 0.3185 / 2, 0.637
    rectangle(msp, -half, 0, half, height)
    # Warm water layered over cold.
    for y in (height / 3, 2 * height / 3):
        msp.add_line((-half, y), (half, y))
    for tag, x, y in (("P1", -half, height), ("P2", half, height), ("P3", -half, 0),
                      ("P4", half, 0)):
        msp.add_attdef(tag, (x, y), dxfattribs={"height": 0.01, "flags": 1})


def floor_manifold(msp):
    rectangle(msp, -200, 0, 200, 200)
    for x in (-100, 100):
        msp.add_line((x, 0), (x, 200))
    point(msp, "KW1", 100, 0)
    point(msp, "WW1", -100, 0)


def fresh_water_station(msp):
    rectangle(msp, -150, 0, 150, 500)
    msp.add_line((-150, 0), (150, 500))
    for tag, x in (("KW1", -100), ("WW1", 0), ("ZK1", 100)):
        msp.add_line((x, 0), (x, -50))
        point(msp, tag, x, -50)


def station_stubs(side, circulation):
    """The flat station's connection points along its foot, as tag and x."""
    heating = -1 if side == "L" else 1
    stubs = [("VL1", 150 * heating), ("RL1", 100 * heating), ("KW1", -100 * heating),
             ("WW1", -150 * heating)]
    if circulation:
        stubs.append(("ZK1", 0))
    return stubs


def flat_station(side, circulation):
    def draw(msp):
        rectangle(msp, -200, 0, 200, 600)
        msp.add_circle((0, 300), 100)
        msp.add_line((-100, 300), (100, 300))
        for tag, x in station_stubs(side, circulation):
            msp.add_line((x, 0), (x, -50))
            point(msp, tag, x, -50)
    return draw


def flat_station_3d(side, circulation):
    def draw(msp):
        box(msp, -200, 200, 0, 150, 0, 600)
        for a, b in (((-100, 0, 200), (100, 0, 200)), ((100, 0, 200), (100, 0, 400)),
                     ((100, 0, 400), (-100, 0, 400)), ((-100, 0, 400), (-100, 0, 200)),
                     ((-100, 0, 200), (100, 0, 400))):
            msp.add_line(a, b)
        for tag, x in station_stubs(side, circulation):
            msp.add_line((x, 0, 0), (x, -50, 0))
            point(msp, tag, x, -50)
    return draw


def inline(half, body, inner, tags=("P1", "P2")):
    """An armature along x: its body drawn by body(msp) within inner of its middle, stubs out to
    the first tag's point at -half and the second's at half."""
    def draw(msp):
        body(msp)
        msp.add_line((-half, 0), (-inner, 0))
        msp.add_line((inner, 0), (half, 0))
        point(msp, tags[0], -half, 0)
        point(msp, tags[1], half, 0)
    return draw


def valve_body(msp):
    for a, b in (((-150, -75), (-150, 75)), ((-150, 75), (150, -75)), ((150, -75), (150, 75)),
                 ((150, 75), (-150, -75))):
        msp.add_line(a, b)


def box_body(msp):
    rectangle(msp, -75, -40, 75, 40)


def filter_body(msp):
    box_body(msp)
    msp.add_line((-75, -40), (75, 40))


def nonreturn_body(msp):
    box_body(msp)
    msp.add_line((-40, -40), (40, 0))
    msp.add_line((40, 0), (-40, 40))


def reducer_body(msp):
    box_body(msp)
    msp.add_line((-40, -25), (40, -10))
    msp.add_line((-40, 25), (40, 10))


def filter_reducer_body(msp):
    filter_body(msp)
    msp.add_line((0, 40), (0, 80))
    msp.add_line((-20, 80), (20, 80))


def house_entry_body(msp):
    box_body(msp)
    msp.add_line((0, -40), (0, 40))


def booster_body(msp):
    msp.add_circle((0, 0), 75)
    msp.add_line((-40, -40), (40, 0))
    msp.add_line((40, 0), (-40, 40))


def meter_body(radius, arrow):
    def draw(msp):
        msp.add_circle((0, 0), radius)
        r = radius * 0.7
        msp.add_line((-r, -r), (r, r))
        if arrow:
            msp.add_line((r, r), (r - 25, r))
            msp.add_line((r, r), (r, r - 25))
    return draw


def pump_body(msp):
    msp.add_circle((0, 0), 40)
    msp.add_line((-20, 35), (40, 0))
    msp.add_line((40, 0), (-20, -35))


def check_valve_body(msp):
    for a, b in (((-40, -30), (-40, 30)), ((-40, 30), (40, -30)), ((40, -30), (40, 30)),
                 ((40, 30), (-40, -30))):
        msp.add_line(a, b)
    msp.add_circle((-20, 0), 8)


def strainer_body(msp):
    rectangle(msp, -40, -25, 40, 25)
    msp.add_line((-25, 25), (0, -40))
    msp.add_line((25, 25), (0, -40))


def shutoff_body(msp):
    valve_body(msp)
    msp.add_line((0, 0), (0, 150))
    msp.add_line((-60, 150), (60, 150))
    rectangle(msp, -150, 200, 150, 260)


def transition_fitting(msp):
    corners = [(-2, -1), (2, -0.5), (2, 0.5), (-2, 1)]
    for a, b in zip(corners, corners[1:] + corners[:1]):
        msp.add_line(a, b)
    msp.add_line((-2, 0), (2, 0))
    msp.add_attdef("P1", (-2, 0), dxfattribs={"height": 0.1, "flags": 1})
    msp.add_attdef("P2", (2, 0), dxfattribs={"height": 0.1, "flags": 1})


def tee_symbol(msp):
    msp.add_line((-2, 0), (2, 0))
    msp.add_line((0, 0), (0, 2))
    point(msp, "P1", -2, 0)
    point(msp, "P2", 2, 0)
    point(msp, "P3", 0, 2)


def pipe_run_start(msp):
    msp.add_circle((0, 0), 0.5)
    msp.add_circle((0, 0), 0.25)
    msp.add_line((0, 0), (3, 0))
    point(msp, "P1", 0, 0)
    point(msp, "P2", 3, 0)


def pipe_run_end(msp):
    msp.add_line((-3, 0), (0, 0))
    msp.add_line((0, -1), (0, 1))
    point(msp, "P1", -3, 0)
    point(msp, "P2", 0, 0)


def pipe_run_manifold(msp):
    rectangle(msp, -3, 0.5, 3, 1)
    msp.add_line((0, 0), (0, 0.5))
    for x in (-1.5, 1.5):
        msp.add_line((x, 1), (x, 2))
    point(msp, "P1", 0, 0)


def main_manifold(msp):
    rectangle(msp, -3, 0.5, 3, 1.1)
    msp.add_line((0, 0), (0, 0.5))
    for x in (-2, 0, 2):
        msp.add_line((x, 1.1), (x, 2.5))
        rectangle(msp, x - 0.2, 1.6, x + 0.2, 2)
    point(msp, "P1", 0, 0)


def toilet(msp):
    rectangle(msp, -150, 300, 150, 450)
    msp.add_line((0, 0), (0, 300))
    point(msp, "KW1", 0, 0)
    point(msp, "SW1", 0, 0)


def washbasin(msp):
    msp.add_line((-150, 300), (150, 300))
    msp.add_line((-150, 300), (-100, 200))
    msp.add_line((100, 200), (150, 300))
    msp.add_line((-100, 200), (100, 200))
    msp.add_line((-50, 0), (-50, 200))
    msp.add_line((50, 0), (50, 200))
    msp.add_line((0, 0), (0, 200))
    point(msp, "KW1", -50, 0)
    point(msp, "WW1", 50, 0)
    point(msp, "SW1", 0, 0)


def grid_symbols():
    """The grid symbols that only the canvas shows by their own block."""
    sanitary = os.path.join("Symbol Toolbars", "Sanitaer", "Symbols")
    heating = os.path.join("Symbol Toolbars", "Heizung", "Symbols")
    yield sanitary, "TPeace", tee_symbol
    yield heating, "TPeace", tee_symbol
    yield sanitary, "PipeRunStart", pipe_run_start
    yield sanitary, "PipeRunEnd", pipe_run_end
    yield sanitary, "S_PipeRunManifold", pipe_run_manifold
    yield sanitary, "S_MainManifold", main_manifold
    yield heating, "H_MainManifold", main_manifold


def named_armatures():
    """The armatures the drawings insert by name, by symbol folder."""
    heating = os.path.join("Symbol Toolbars", "Heizung", "Symbols")
    sanitary = os.path.join("Symbol Toolbars", "Sanitaer", "Symbols")
    gas = os.path.join("Symbol Toolbars", "Gas", "Symbols")
    # 100 long: the manifold lane sets them 250 from the 400 long shut-off valves.
    # The pump delivers from "P2" to "P1", the way its arrow points (+x): the hydraulics command
    # turns its "P2" towards a valve it follows; the scheme sets it by position alone.
    yield heating, "H_PUMP2", inline(50, pump_body, 40, ("P2", "P1"))
    yield heating, "H_731", inline(50, check_valve_body, 40)
    yield heating, "H_SF", inline(50, strainer_body, 40)
    yield sanitary, "EN806_6_10_8", inline(250, meter_body(150, False), 150)
    yield sanitary, "S_Wasserzaehler_CHE", inline(250, meter_body(150, True), 150)
    yield sanitary, "EN806_6_3_1", inline(200, valve_body, 150)
    yield sanitary, "EN806_6_7_10", inline(100, filter_body, 75)
    yield sanitary, "EN806_6_6_5", inline(100, nonreturn_body, 75)
    yield sanitary, "EN806_HWZ", inline(100, meter_body(75, True), 75)
    yield sanitary, "EN806_HWZ_R", inline(100, meter_body(75, True), 75)
    yield sanitary, "SVGW_EH", inline(100, house_entry_body, 75)
    yield sanitary, "SIA410_FILTER_DRV", inline(100, filter_reducer_body, 75)
    yield sanitary, "EN806_FILTER_DRV", inline(100, filter_reducer_body, 75)
    yield sanitary, "SIA410_DRV", inline(100, reducer_body, 75)
    yield sanitary, "EN806_6_3_12", inline(100, reducer_body, 75)
    yield sanitary, "SVGW_DEA", inline(100, booster_body, 75)
    yield sanitary, "SIA410_HWZ_L", inline(100, meter_body(75, True), 75)
    yield sanitary, "SIA410_HWZ_R", inline(100, meter_body(75, True), 75)
    yield gas, "G_HAE", inline(200, shutoff_body, 150)
    yield heating, "H_426", transition_fitting
    yield sanitary, "H_426", transition_fitting
    yield gas, "G_NWW", transition_fitting


def blocks():
    for n in range(15, 180, 15):
        yield "Fittings", "FIT_R%d" % n, fitting([0, n])
    for name, branch in (("FIT_T", 90), ("FIT_T60", 120), ("FIT_T45", 135)):
        yield "Fittings", name, fitting([0, branch, 180])
    yield "Fittings", "FIT_KT", fitting([0, 90, 180, 270])
    yield "Fittings", "FIT_DA45", fitting([0, 180, 135, 225])
    yield "Fittings", "FIT_R90K", fitting([0], circle=0.25)
    for count in range(1, 17):
        yield "Fittings", "VV_R%02d" % count, outlet_bar(count, 1)
        yield "Fittings", "VV_L%02d" % count, outlet_bar(count, -1)
    for count in range(1, 25):
        yield "PTManifolds", "FBHVVL%02d" % count, floor_heating_manifold(count)
        yield "PTManifolds", "FBHVDL%02d" % count, floor_heating_manifold_top(count)
    for trade in ("Sanitaer", "Heizung"):
        yield os.path.join("Symbol Toolbars", trade, "Symbols"), "pex_starr", plastic_manifold
    for trade, name in (("Sanitaer", "S_R90"), ("Heizung", "H_R90"), ("Gas", "G_R90")):
        yield os.path.join("Symbol Toolbars", trade, "Symbols"), name, riser_bend
    for trade, name in (("Sanitaer", "S_12"), ("Gas", "G_12")):
        yield os.path.join("Symbol Toolbars", trade, "Symbols"), name, riser_start
    yield os.path.join("Symbol Toolbars", "Heizung", "Symbols"), "H_12", heat_source
    symbols = os.path.join("Symbol Toolbars", "Sanitaer", "Symbols")
    yield symbols, "S_98", sewer_connection
    yield symbols, "S_RBL", roof_vent
    yield "Hydraulics", "H_MIXERVALVE_Armatur", mixer_valve
    yield "Hydraulics", "H_MIXER_Motor", mixer_motor
    yield os.path.join("Symbol Toolbars", "Heizung", "Symbols"), "X_KESSELKomponente_V", boiler
    yield "Labels", "Heizung_Strang", strand_label
    yield "Labels", "Strang", plain_strand_label
    yield "Labels", "Heizung_FBH-Verteiler", manifold_label
    yield os.path.join("Symbol Toolbars", "Heizung", "Symbols"), "H_PUFFERSPEICHER", buffer_tank
    yield symbols, "S_45", floor_manifold
    yield symbols, "X_TEZ_FWS_HS_V", fresh_water_station
    yield symbols, "S_WC", toilet
    for kind, circulation in (("TE", False), ("TEZ", True)):
        for side in ("L", "R"):
            yield (os.path.join("planlib", "Wohnungsstationen"), "HS_%s_WoSt_%s" % (kind, side),
                   flat_station(side, circulation))
            yield (os.path.join("planlib", "Wohnungsstationen", "3D"),
                   "HS_%s_WoSt_%s" % (kind, side), flat_station_3d(side, circulation))
    yield symbols, "S_Waschtisch", washbasin
    yield from named_armatures()
    yield from grid_symbols()


def main(root):
    for folder, name, draw in blocks():
        write_block(os.path.join(root, folder, name + ".dxf"), draw)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
