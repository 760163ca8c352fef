// CPipeContext: a T-piece where a pipe run branches out of a pipe already drawn.
#include "plantools/pipes2d/CPipeContext.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/EdgeSearch.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"

#include <optional>

using host::db::ObjectId;
using host::geom::Point3d;
using plantools::pipes2d::kPi;
using plantools::pipes2d::internal::PieceDrawing;
namespace pp = plantools::pipes2d;

namespace {

// The line at the point (user coordinates), with its ends in user coordinates.
std::optional<ObjectId> lineAt(const Point3d& point, Point3d& start, Point3d& end)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return std::nullopt;
    auto& ed = host::editor::editor();
    // The search is given world coordinates, while callers work in user coordinates, so the point
    // is converted on the way in and the line's ends on the way out. Mixing the two would give
    // wrong angles under a rotated user system.
    const std::optional<ObjectId> id =
        host::editor::entityAtPoint(*db, ed.ucsToWorld(point), ed.pickTolerance());
    if (!id)
        return std::nullopt;
    host::db::ObjectPtr<host::db::Line> line(*id);
    // Anything but a line under the point counts as no pipe axis.
    if (!line)
        return std::nullopt;
    start = KoordtransWCS_UCS(line->start());
    end = KoordtransWCS_UCS(line->end());
    return id;
}

// Colour -1 draws in XOR ink, so a second call with the same ends wipes the vector out again. It
// leaves no entity in the drawing.
void drawTempVector(const Point3d& a, const Point3d& b)
{
    host::db::ads_point from = {a.x, a.y, a.z}, to = {b.x, b.y, b.z};
    host::editor::acedGrDraw(from, to, -1, 0);
}

} // namespace

// Moves `a` onto the existing pipe's axis, measures that pipe, reads the sizes and then draws the
// outlet by type: 3 bends away below, 4 leaves sideways, 5 bends up towards the viewer. Returns 1
// with the free end in `out`, or 0 with `out` unwritten; `a` may have been moved even then.
int CPipeContext::drawBranchTee(Point3d& a, const Point3d& b, int type, Point3d& out)
{
    if (type < 3 || type > 5)
        return 0;
    GETSETVAR osmode("OSMODE", 5003);
    auto& ed = host::editor::editor();
    if (auto snapped = ed.osnap(a, host::editor::kOsnapNea))
        a = *snapped;
    Point3d axisStart, axisEnd;
    if (!lineAt(a, axisStart, axisEnd))
        return 0;
    // The angle depends on which end of the axis line is its start, and so does the side on which
    // the half width is measured below.
    const double axis = pp::planeAngle(axisStart, axisEnd);
    const double reach = a.distanceTo(b);
    const double u = m_unit, s = m_insulation;

    // The existing pipe's half width: its edge beside the axis, else the user's answer.
    double h = 0.0;
    ObjectId edgeId;
    Point3d hit;
    // The ray runs square to the axis and is as long as the distance from `a` to `b`, so an edge
    // further away is not found and the user is asked instead.
    if (pp::findEdgeAlongRay(a, axis + kPi / 2, reach, edgeId, hit) == host::editor::RTNORM) {
        h = a.distanceTo(hit);
    } else {
        osmode.set(0);
        drawTempVector(a, b);
        // OSMODE 128 is the perpendicular snap, so a point picked on the edge gives the distance
        // square to it. The running snaps were switched off before for the temporary vector.
        osmode.set(128);
        auto answer = ed.getDist(pp::pipeTranslate("\nRohrkante: "), a);
        drawTempVector(a, b);
        if (!answer.ok())
            return 0;
        h = answer.value;
    }
    int mainDn = 0;
    // The main pipe's size is derived from the drawing: a half width of 57 looks up a diameter of
    // 114. It must be known before the tee and main pipe data are read.
    findDnForDiameter(2 * h, mainDn);

    tTStueckDaten tee;
    readTeeData(mainDn, m_dnIn, tee);
    tRohrDaten branchPipe;
    readPipeData(m_dnIn, branchPipe);
    tRohrDaten mainPipe;
    readPipeData(mainDn, mainPipe);
    tBogenDaten bend;
    readBendData(m_dnIn, m_bendType, bend);
    const double d = branchPipe.outerDiameter, db = bend.outerDiameter, rb = bend.bendRadius;
    const double branch = pp::planeAngle(a, b);

    // Where the branch leaves the pipe's edge, and the edge's direction.
    double e = axis;
    std::optional<pp::TeeFootprint> footprint;
    ObjectId crossedEdge;
    // This second ray follows the branch itself, which may run to the other side of the pipe or at
    // a slant. It overwrites `hit`, whose distance was already taken into `h`, and its edge is the
    // one type 5 breaks open.
    if (pp::findEdgeAlongRay(a, branch, reach, crossedEdge, hit) == host::editor::RTNORM) {
        host::db::ObjectPtr<host::db::Line> edgeLine(crossedEdge);
        if (edgeLine) {
            e = pp::planeAngle(KoordtransWCS_UCS(edgeLine->start()),
                               KoordtransWCS_UCS(edgeLine->end()));
            footprint = pp::teeFootprint(hit, e, branch, d, u);
        }
    }
    // The outlets that bend out of the plan start on the edge between the footprint points;
    // without an edge line along the branch there are none to draw them to.
    if (type != 4 && !footprint)
        return 0;
    // Without a footprint type 4 alone gets this far, and it does not use these points.
    const Point3d f1 = footprint ? footprint->f1 : Point3d();
    const Point3d f2 = footprint ? footprint->f2 : Point3d();

    PieceDrawing piece(*this);
    auto outletMarks = [&] {
        const double o = tee.branchDiameter;
        if (o <= 0)
            return;
        const Point3d onEdge = pp::polarPoint(a, e + kPi / 2, h);
        // Two seams across the main pipe, one on each side of the outlet. A branch diameter of 50
        // at unit 1 puts them 100 apart. Each starts on the edge and runs back by the pipe's outer
        // diameter: from 57 on one side to 57 on the other for 114.
        for (double along : {o * u, -o * u}) {
            const Point3d start = pp::polarPoint(onEdge, e, along);
            ADS_LINECLASS mark(start,
                               pp::polarPoint(start, e - kPi / 2, mainPipe.outerDiameter * u));
            piece.seam(mark, m_axisLineWeight, false);
        }
    };
    // Sign 1 is left of the branch direction and -1 right.
    auto side = [&](const Point3d& from, double sign, double distance) {
        return pp::polarPoint(from, branch + sign * kPi / 2, distance);
    };
    auto insulationAround = [&](bool fullCircle) {
        if (s <= 0)
            return;
        // The insulation lies around the bend's outer radius: a diameter of 60 with 20 of
        // insulation gives a radius of 50 at unit 1. The circle and lines are made from copies, so
        // the context's templates keep their values.
        const double r = (db / 2 + s) * u;
        if (fullCircle) {
            ADS_CIRCLECLASS circle = m_isoCircle;
            circle.m_center = a;
            circle.m_radius = r;
            circle.Make();
        }
        for (double sign : {1.0, -1.0}) {
            ADS_LINECLASS iso = m_isoLine;
            iso.m_start = side(a, sign, r);
            iso.m_end = pp::polarPoint(iso.m_start, branch, rb * u);
            iso.Make();
        }
    };

    if (type == 3) {
        // Seen from above, the bend lies under the pipe, so its circle and the stretch from there
        // to the edge are hidden, while the part beyond the edge is drawn solid.
        ADS_CIRCLECLASS below;
        below.m_center = a;
        below.m_radius = db / 2 * u;
        piece.hidden(below);
        const Point3d ahead = pp::polarPoint(a, branch, rb * u);
        // The left side goes to f2 and the right side to f1. Swapping the two would make the
        // outlines cross.
        ADS_LINECLASS left(side(ahead, 1, db / 2 * u), f2);
        piece.outline(left);
        ADS_LINECLASS right(side(ahead, -1, db / 2 * u), f1);
        piece.outline(right);
        ADS_LINECLASS seam = pp::internal::lineAcross(ahead, branch, db / 2 * u);
        piece.seam(seam, m_axisLineWeight, true);
        ADS_LINECLASS edgeSeam(f2, f1);
        piece.seam(edgeSeam, m_axisLineWeight, true);
        outletMarks();
        // Both axis lines pass the circle by the overshoot: a diameter of 60 and an overshoot of 5
        // give 35 on each side of `a`.
        const double cross = (db / 2 + m_axisOvershoot) * u;
        ADS_LINECLASS across = pp::internal::lineAcross(a, branch, cross);
        piece.axis(across);
        ADS_LINECLASS along(pp::polarPoint(a, branch, -cross), ahead);
        piece.axis(along);
        out = ahead;
        ADS_LINECLASS hiddenLeft(side(a, 1, db / 2 * u), f2);
        piece.hidden(hiddenLeft);
        ADS_LINECLASS hiddenRight(side(a, -1, db / 2 * u), f1);
        piece.hidden(hiddenRight);
        insulationAround(true);
    } else if (type == 4) {
        const double g = pp::teeSideOutletLength(tee.branchHeight, tee.mainDiameter, h, u);
        const Point3d onEdge = pp::polarPoint(a, branch, h);
        // The outlet's length counts from the pipe's edge, so `out` lies at h + g from `a`.
        out = pp::polarPoint(a, branch, h + g);
        outletMarks();
        piece.collector().Pause();
        drawPipeBody(onEdge, out, branchPipe, mainDn * u);
        piece.collector().Continue();
    } else {
        // The edge opens between the footprint points; a piece the break leaves stays in the
        // existing pipe's group.
        const ObjectId group = GetFirstGroupOfEntity(crossedEdge);
        piece.collector().Pause();
        {
            GETSETVAR snapOff("OSMODE", 5003);
            // A running snap could pull the two break points off their computed places.
            snapOff.set(0);
            // Must exist before the command runs, so that it can gather what BREAK leaves behind.
            CAdsCollect broken(1);
            ed.commandS({{"._BREAK", {}},
                         {"", crossedEdge},
                         {host::editor::Editor::formatPoint(f1), {}},
                         {host::editor::Editor::formatPoint(f2), {}}});
            broken.Collect();
            if (!group.isNull())
                for (ObjectId id : broken.GetIds())
                    AppendToGroup(group, id);
        }
        piece.collector().Continue();
        const Point3d ahead = pp::polarPoint(a, branch, rb * u);
        for (double sign : {1.0, -1.0}) {
            ADS_LINECLASS outline(side(a, sign, db / 2 * u), side(ahead, sign, db / 2 * u));
            piece.outline(outline);
        }
        ADS_LINECLASS seamAtA = pp::internal::lineAcross(a, branch, db / 2 * u);
        piece.seam(seamAtA, m_axisLineWeight, true);
        ADS_LINECLASS seamAhead = pp::internal::lineAcross(ahead, branch, db / 2 * u);
        piece.seam(seamAhead, m_axisLineWeight, true);
        outletMarks();
        Point3d bendOut;
        // The bend's own end point is not used; the piece ends one bend radius ahead of `a`, as in
        // type 3.
        drawBend(a, b, b, bend, 3, bendOut);
        out = ahead;
        ADS_LINECLASS axisLine(a, out);
        piece.axis(axisLine);
        insulationAround(true);
    }
    piece.fill();
    piece.group();
    return 1;
}
