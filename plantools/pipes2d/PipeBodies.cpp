// CPipeContext: the bodies of 2D pipes, corner bends, bends leaving the plan and straights.
#include "plantools/pipes2d/CPipeContext.h"

#include "plantools/pipes2d/PipeDrawingOps.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"

#include <cmath>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;
using plantools::pipes2d::kPi;
using plantools::pipes2d::internal::PieceDrawing;
namespace pp = plantools::pipes2d;

namespace {

ADS_LINECLASS lineOf(const Point3d& a, const Point3d& b)
{
    return ADS_LINECLASS(a, b);
}

// Angles are in radians and the arc runs counter-clockwise from start to end, so exchanging them
// gives the other part of the circle.
ADS_ARCCLASS arcOf(const Point3d& centre, double radius, double start, double end)
{
    ADS_ARCCLASS arc;
    arc.m_center = centre;
    arc.m_radius = radius;
    arc.m_startAngle = start;
    arc.m_endAngle = end;
    return arc;
}

ADS_CIRCLECLASS circleOf(const Point3d& centre, double radius)
{
    ADS_CIRCLECLASS circle;
    circle.m_center = centre;
    circle.m_radius = radius;
    return circle;
}

} // namespace

// Kind 4 is a bend within the plan, through the corner b between a and c. Kinds 3 and 5 are seen
// end-on at a, with b giving only the direction and c unused. Any other kind draws nothing and
// returns 0. On success "out" holds the point the bend ends at.
int CPipeContext::drawBend(const Point3d& a, const Point3d& b, const Point3d& c,
                           const tBogenDaten& bend, int kind, Point3d& out)
{
    const double u = m_unit, db = bend.outerDiameter, rb = bend.bendRadius, s = m_insulation;
    if (kind == 4) {
        // The wrappers' angles count from the user X axis, so the arcs lie in the user system
        // as the points do; the UCS angle is already in them.
        const auto geometry = pp::cornerBendGeometry(a, b, c, rb, u);
        if (!geometry)
            return 0;
        PieceDrawing piece(*this);
        const pp::CornerBend& g = *geometry;
        // A bend radius of 152 and a diameter of 114.3 at unit 1 give wall arcs of radius 94.85
        // and 209.15.
        auto inner = arcOf(g.centre, (rb - db / 2) * u, g.startAngle, g.endAngle);
        piece.outline(inner);
        auto outer = arcOf(g.centre, (rb + db / 2) * u, g.startAngle, g.endAngle);
        piece.outline(outer);
        // At both ends the seam runs along the radius, from the inner wall arc to the outer one,
        // which closes the outline.
        for (const Point3d& end : {g.entry, g.exit}) {
            auto seamLine = lineOf(pp::movedTowards(g.centre, end, (rb - db / 2) * u),
                                   pp::movedTowards(g.centre, end, (rb + db / 2) * u));
            piece.seam(seamLine, m_axisLineWeight, true);
        }
        piece.fill();
        auto axisArc = arcOf(g.centre, rb * u, g.startAngle, g.endAngle);
        piece.axis(axisArc);
        out = g.exit;
        // Set only for a bend in the plan; kinds 3 and 5 leave the member as it was.
        m_bendEntry = g.entry;
        if (m_insulation > 0) {
            // The copy of m_isoArc brings the insulation's drawing properties; only centre, radius
            // and angles are set here.
            auto isoOuter = m_isoArc;
            isoOuter.m_center = g.centre;
            isoOuter.m_radius = (db / 2 + rb + s) * u;
            isoOuter.m_startAngle = g.startAngle;
            isoOuter.m_endAngle = g.endAngle;
            isoOuter.Make();
            // A tight bend with thick insulation has no inner insulation arc: radius 40, diameter
            // 60.3 and insulation 20 give 40 - 50.15, which is negative.
            if ((rb - (db / 2 + s)) * u > 0) {
                auto isoInner = isoOuter;
                isoInner.m_radius = (rb - (db / 2 + s)) * u;
                isoInner.Make();
            }
        }
        piece.group();
        return 1;
    }
    if (kind != 3 && kind != 5)
        return 0;
    // Equal points give no direction for the seam and the axes, so nothing is drawn.
    if (a.isEqualTo(b))
        return 0;
    PieceDrawing piece(*this);
    // The direction from b to a, away from the rest of the pipe; the connecting straight lies on
    // the opposite side.
    const double outwards = pp::planeAngle(b, a);
    const double inwards = outwards + kPi;
    // Kind 3 shows the outward half circle as outline and the inward half as a hidden line, which
    // starts where the first one ends, so the two close the circle. Kind 5 shows the whole circle.
    if (kind == 3) {
        auto near = arcOf(a, db / 2 * u, outwards - kPi / 2, outwards + kPi / 2);
        piece.outline(near);
        auto far = arcOf(a, db / 2 * u, outwards + kPi / 2, outwards - kPi / 2);
        piece.boundary(piece.hidden(far));
    } else {
        auto circle = circleOf(a, db / 2 * u);
        piece.outline(circle);
    }
    piece.fill();
    // The seam where the bend meets the straight, Rb inwards.
    const Point3d seamCentre = pp::polarPoint(a, inwards, rb * u);
    auto seamLine = lineOf(pp::polarPoint(seamCentre, inwards + kPi / 2, db / 2 * u),
                           pp::polarPoint(seamCentre, inwards - kPi / 2, db / 2 * u));
    piece.seam(seamLine, m_axisLineWeight, false);
    // The two centre lines cross at a, and each passes the pipe's edge by the overshoot on both
    // sides.
    const double reach = (db / 2 + m_axisOvershoot) * u;
    auto across = lineOf(pp::polarPoint(a, outwards + kPi / 2, reach),
                         pp::polarPoint(a, outwards - kPi / 2, reach));
    piece.axis(across);
    auto along = lineOf(pp::polarPoint(a, outwards, reach), pp::polarPoint(a, inwards, reach));
    piece.axis(along);
    if (m_insulation > 0) {
        const double r = (db / 2 + s) * u;
        // The insulation follows the outline: a half circle for kind 3, a full one for kind 5. The
        // two lines below then run from its sides inwards by the bend radius, as far as the seam.
        if (kind == 3) {
            auto iso = m_isoArc;
            iso.m_center = a;
            iso.m_radius = r;
            iso.m_startAngle = outwards - kPi / 2;
            iso.m_endAngle = outwards + kPi / 2;
            iso.Make();
        } else {
            auto iso = m_isoCircle;
            iso.m_center = a;
            iso.m_radius = r;
            iso.Make();
        }
        for (double side : {kPi / 2, -kPi / 2}) {
            auto iso = m_isoLine;
            iso.m_start = pp::polarPoint(a, outwards + side, r);
            iso.m_end = pp::polarPoint(iso.m_start, inwards, rb * u);
            iso.Make();
        }
    }
    out = a;
    piece.group();
    return 1;
}

// "value" has two meanings. Above zero it is the diameter, already in drawing units, of the pipe
// this one sits on as a nozzle. Otherwise its negative holds flags: 0x10 and 0x20 put a break
// symbol at q and p, 0x1 and 0x2 remove the end line there. So -33 (0x21) gives a break symbol at
// p and no end line at q.
int CPipeContext::drawPipeBody(const Point3d& p, const Point3d& q, const tRohrDaten& pipe,
                               double value)
{
    GETSETVAR cecolor("CECOLOR", 5005);
    const CString oldColour = cecolor.getString();
    PieceDrawing piece(*this);
    const double u = m_unit, r = pipe.outerDiameter / 2 * u;
    // Points 0 and 1 are the edges at p, 2 and 3 those at q; 4 and 5 are the axis ends at p and q.
    // Points 6 to 8 shape the break symbol at p, 9 to 11 the one at q.
    const auto pt = pp::straightPoints(p, q, r);
    const std::string axisColour = std::to_string(m_axisColor);

    if (value > 0) {
        // The nozzle sits on another pipe: that pipe's edge is opened where the nozzle meets it,
        // and a piece the break leaves joins the other pipe's group.
        piece.collector().Pause();
        host::db::Database* db = host::db::workingDatabase();
        auto& ed = host::editor::editor();
        // The other pipe's edge is looked up at the nozzle's first corner, in world coordinates.
        // If nothing lies within the pick tolerance, no edge is opened and the nozzle is still
        // drawn.
        std::optional<ObjectId> edge =
            db ? host::editor::entityAtPoint(*db, ed.ucsToWorld(pt[0]), ed.pickTolerance())
               : std::nullopt;
        if (edge) {
            const ObjectId group = GetFirstGroupOfEntity(*edge);
            // A separate collector, while the piece's own is paused: the broken-off part belongs
            // to the other pipe's group and not to this one's.
            CAdsCollect broken(1);
            std::vector<host::editor::CommandLine::Token> tokens{
                {"._BREAK", {}},
                {"", *edge},
                {host::editor::Editor::formatPoint(pt[0]), {}},
                {host::editor::Editor::formatPoint(pt[1]), {}}};
            ed.commandS(std::move(tokens));
            broken.Collect();
            if (!group.isNull())
                for (ObjectId id : broken.GetIds())
                    AppendToGroup(group, id);
        }
        piece.collector().Continue();
    }

    auto left = lineOf(pt[0], pt[2]);
    piece.outline(left);
    auto right = lineOf(pt[1], pt[3]);
    piece.outline(right);

    // End lines and break symbols: the axis colour with the hidden-line weight, drawn while the
    // host's current line weight is the axis weight.
    GETSETVAR lwDefault("LWDEFAULT", 5003);
    GETSETVAR celweight("CELWEIGHT", 5003);
    lwDefault.set(-3);
    celweight.set(m_axisLineWeight);
    std::vector<ObjectId> eraseAfter;
    if (value <= 0) {
        // Only the low flag bits mean anything; a value beyond them carries none.
        const int flags = value > -65536.0 ? static_cast<int>(-value) : 0;
        if (flags & 0x10) {
            cecolor.set(CString(axisColour));
            // Two arcs meeting at the axis end form the S-shaped edge of the break, and they take
            // the end line's place in the boundary.
            piece.boundary(pp::internal::hostArc(pt[2], pt[9], pt[5]));
            piece.boundary(pp::internal::hostArc(pt[5], pt[10], pt[3]));
            // The third arc completes the loop of the symbol. It is not passed to the boundary,
            // which already runs along the other two.
            pp::internal::hostArc(pt[2], pt[11], pt[5]);
            cecolor.set(oldColour);
        }
        if (flags & 0x20) {
            cecolor.set(CString(axisColour));
            piece.boundary(pp::internal::hostArc(pt[0], pt[6], pt[4]));
            piece.boundary(pp::internal::hostArc(pt[4], pt[8], pt[1]));
            pp::internal::hostArc(pt[1], pt[7], pt[4]);
            cecolor.set(oldColour);
        }
        if (!(flags & 0x10)) {
            auto endQ = lineOf(pt[2], pt[3]);
            const ObjectId id = piece.seam(endQ, m_axisLineWeight, true);
            // The line is drawn even when it is not wanted in the result, and is erased only at
            // the very end, after the fill and the grouping.
            if (flags & 0x1)
                eraseAfter.push_back(id);
        }
        if (!(flags & 0x20)) {
            auto endP = lineOf(pt[0], pt[1]);
            // When q has a break symbol, the end line at p takes the hidden-line weight instead of
            // the axis weight.
            const int weight = (flags & 0x10) ? m_hiddenLineWeight : m_axisLineWeight;
            const ObjectId id = piece.seam(endP, weight, true);
            if (flags & 0x2)
                eraseAfter.push_back(id);
        }
    }

    Point3d axisStart = pt[4];
    if (value > 0) {
        piece.collector().Pause();
        cecolor.set(CString(axisColour));
        const double depth = pp::saddleDepth(value, pipe.dn, u);
        // The negative distance moves away from q, so the saddle point lies beyond p, inside the
        // other pipe.
        const Point3d saddle = pp::movedTowards(p, q, -depth);
        const double rm = value / 2, rn = (pipe.dn / 2) * u;
        // Pipes of equal size meet in two straight lines, a V with its tip at the saddle point;
        // for other sizes one arc runs through it. With a unit of 1 and DN 100, a value of 100
        // gives the V and 200 the arc.
        if (rn == rm) {
            auto a = lineOf(pt[0], saddle);
            piece.seam(a, m_hiddenLineWeight, true);
            auto b = lineOf(pt[1], saddle);
            piece.seam(b, m_hiddenLineWeight, true);
        } else {
            const ObjectId arc = pp::internal::hostArc(pt[0], saddle, pt[1]);
            if (!arc.isNull()) {
                // The arc comes from a host command and takes the current linetype, so it is set
                // to continuous afterwards.
                std::vector<host::editor::CommandLine::Token> tokens{
                    {"._CHPROP", {}},   {"", std::vector<ObjectId>{arc}},
                    {"", {}},           {"_LTYPE", {}},
                    {"CONTINUOUS", {}}, {"", {}}};
                host::editor::editor().commandS(std::move(tokens));
            }
            piece.boundary(arc);
        }
        // The axis is carried back past the saddle: with a unit of 1, an overshoot of 5 and a
        // depth of 7, it starts 12 beyond p.
        axisStart = pp::movedTowards(pt[4], q, -(m_axisOvershoot * u + depth));
        auto endQ = lineOf(pt[2], pt[3]);
        piece.seam(endQ, m_hiddenLineWeight, true);
        cecolor.set(oldColour);
        piece.collector().Continue();
    }

    // Only now is the boundary complete, with edges, end lines or break arcs, or the saddle.
    piece.fill();
    auto axisLine = lineOf(axisStart, pt[5]);
    piece.axis(axisLine);
    if (m_insulation > 0) {
        // The insulation lines run parallel to the edges, outside them by the insulation
        // thickness, and stop level with the pipe's ends.
        const double offset = (pipe.outerDiameter / 2 + m_insulation) * u;
        const double direction = pp::planeAngle(p, q);
        for (double side : {kPi / 2, -kPi / 2}) {
            auto iso = m_isoLine;
            iso.m_start = pp::polarPoint(q, direction + side, offset);
            iso.m_end = pp::polarPoint(p, direction + side, offset);
            iso.Make();
        }
    }
    piece.group();
    // Must stay behind the fill, which is made while these end lines are still there.
    ElementeLoeschen(eraseAfter);
    return 1;
}
