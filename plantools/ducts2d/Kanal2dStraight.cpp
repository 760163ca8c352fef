// The straight duct, cut into pieces, and the bend or elbow at the corner of two legs.
#include "plantools/ducts2d/internal/ElementDrawing.h"

#include "platform/host/geom/Tol.h"

#include <cmath>
#include <numbers>
#include <optional>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using Kanal2d::internal::ElementDrawing;
using Kanal2d::internal::planeHeading;
using Kanal2d::internal::polarPoint;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kQuarter = std::numbers::pi / 2;
// The most pieces one straight is cut into; the last one takes what remains.
constexpr int kMaxStraightPieces = 201;

// Where the infinite lines a1-a2 and b1-b2 of the drawing plane cross; none when parallel.
std::optional<Point3d> crossingOfDuctLines(const Point3d& a1, const Point3d& a2, const Point3d& b1,
                                           const Point3d& b2)
{
    // The determinant is the cross product of the two directions, so it shrinks to zero as the
    // lines become parallel.
    const double dax = a2.x - a1.x, day = a2.y - a1.y;
    const double dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const double det = dax * dby - day * dbx;
    if (std::fabs(det) < 1e-12)
        return std::nullopt;
    // t counts from a1 in lengths of a1-a2 and may fall outside 0 to 1, because the lines are
    // infinite. The height of the result comes from a1.
    const double t = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / det;
    return Point3d(a1.x + t * dax, a1.y + t * day, a1.z);
}

// The two points must differ, since a zero vector has no direction; drawCornerBend turns away legs
// of zero length before it calls this.
Vector3d unitTowards(const Point3d& from, const Point3d& to)
{
    return (to - from).normal();
}

// The part of a bend that follows the turn: arcs and lines to the left on a left turn, to the
// right on a right turn.
ObjectId ductArc(AcDbDrawContext& dc, bool left, double radius, double angle)
{
    return left ? dc.ArcLeft(radius, angle) : dc.ArcRight(radius, angle);
}

} // namespace

namespace Kanal2d {

// Draws the duct from one point to the other as a chain of closed pieces, all gathered in the one
// group that is passed in and handed back. A run of zero length draws no piece. Only with
// advanceRun set does the drawing's last point move on.
ObjectId& tRun::drawStraight(ObjectId& group, const Point3d& from, const Point3d& to,
                             int advanceRun)
{
    ElementDrawing e(*this, from, to);
    AcDbDrawContext& dc = e.dc();
    const double heading = dc.m_angle;
    const double u = unitFactor;
    const double w = width1 * u;
    const double offset = axisOffset * u;
    // A positive axisOffset puts the duct to the right of the line from-to; the same shift is
    // taken back when the last point is stored.
    Point3d start = polarPoint(from, heading - kQuarter, offset);
    const double total = from.distanceTo(to);
    const double s = e.labelSize();
    double remaining = total;
    const double pieceMax = pieceLength * u;

    // The tolerance ends the loop when repeated subtraction leaves a tiny remainder, which would
    // otherwise become a sliver of a piece.
    for (int piece = 0; remaining > 0.0 && std::fabs(remaining) >= 1e-10; ++piece) {
        // The last piece the cut allows takes the rest, so that the duct ends where asked.
        double length = remaining;
        // With a unitFactor of 1 and a pieceLength of 1500, a duct of 3500 becomes 1500, 1500 and
        // 500. A remainder of exactly 1500 is not cut again. Round ducts, and those with
        // pieceLength 0, stay whole.
        if (!isRound && pieceLength > 0.0 && remaining > pieceMax && piece + 1 < kMaxStraightPieces)
            length = pieceMax;
        const int code =
            isRound ? kRoundStraight : (length <= 900.0 ? kStraightShort : kStraightLong);
        const Point3d end = polarPoint(start, heading, length);

        // Position and heading are set afresh for each piece, so that none depends on where the
        // one before left the drawing context.
        dc.m_point = start;
        dc.m_angle = heading;
        dc.MoveLeft(w / 2);
        // The outline runs once round the piece: left edge forward, end line to the right, right
        // edge back, start line to the left. Each step begins where the last one stopped, so the
        // order matters.
        e.outline(dc.LineFront(length));
        e.endLine(code, height1, width1, [&] { return dc.LineRight(w); });
        e.outline(dc.LineBack(length));
        e.endLine(code, height1, width1, [&] { return dc.LineLeft(w); });
        e.hatch();

        // Both ends of each piece get a flange, so an inner joint is given one from either side.
        e.flange(start, heading, width1);
        e.flange(end, heading, width1);

        // The first piece is labelled at its end and the second at its start, which puts both
        // labels of a cut duct at its first joint. Later pieces carry none.
        if (labelled && !isRound && total > 3 * s && piece < 2) {
            if (piece == 1)
                e.labelOpening(start, heading - kQuarter, width1, height1);
            else if (remaining > length || length > 1.5 * s)
                e.labelOpening(end, heading - kQuarter, width2, height2);
        }
        if (isRound) {
            // A round duct is never cut, so this runs for the whole duct and half the total from
            // start is its middle.
            if (labelled && total > 10 * s) {
                const double angle = internal::labelAngle(heading);
                const bool turned = internal::isTurnedLabel(heading);
                const Point3d middle = polarPoint(start, heading, total / 2);
                // The label stays on the same side as it is read: at heading 0 it is moved towards
                // -90 degrees, and a turned one at 180 towards 270, both downwards.
                const Point3d base =
                    polarPoint(middle, turned ? heading + kQuarter : heading - kQuarter, 0.5 * s);
                CString text;
                text.Format("d=%.0f", width1);
                e.label(base, angle, text);
            }
            // The Select calls hand back the earlier settings, which are restored after the axis
            // line so that they do not stay in force for later drawing.
            const int colour = dc.SelectColor(axisColour);
            const CString linetype = dc.SelectLinetype(axisLinetype, nullptr);
            const int weight = dc.SelectWeight(axisLineweight);
            dc.Line(start, end);
            dc.SelectColor(colour);
            dc.SelectLinetype(linetype, nullptr);
            dc.SelectWeight(weight);
        }
        start = end;
        remaining -= length;
    }

    e.group(group);
    if (advanceRun) {
        // By now start is the far end of the duct on its shifted axis. Moving it left by the
        // offset returns it to the caller's line, ready for the next leg.
        drawing.lastPoint = polarPoint(start, heading + kQuarter, offset);
        drawing.lastPoint.z = from.z;
        // Coinciding points give no direction, so the earlier heading is kept for them.
        if (total > 0.0)
            drawing.heading = heading;
    }
    return group;
}

// Draws the fitting between two legs and reports where it begins and ends, so that straights can
// join it. The form depends on curvedBends, isRound and whether the two widths are equal.
ObjectId& tRun::drawCornerBend(ObjectId& group, const Point3d& previousIn, const Point3d& cornerIn,
                               const Point3d& nextIn, Point3d& bendStart, Point3d& bendEnd)
{
    // Cleared first, so that the early returns below hand back a null group; they leave bendStart,
    // bendEnd and the drawing's state untouched.
    group = ObjectId();
    const double u = unitFactor;
    const double a = axisOffset * u;
    Point3d previous = previousIn, corner = cornerIn, next = nextIn;
    if (a != 0.0) {
        // Both legs move to the duct axis, each to the right of its own direction.
        const double h1 = planeHeading(previous, corner), h2 = planeHeading(corner, next);
        const Point3d p1 = polarPoint(previous, h1 - kQuarter, a);
        const Point3d c1 = polarPoint(corner, h1 - kQuarter, a);
        const Point3d c2 = polarPoint(corner, h2 - kQuarter, a);
        const Point3d n2 = polarPoint(next, h2 - kQuarter, a);
        // With legs (0,0)-(1000,0)-(1000,1000) and an offset of 100, the first leg moves to y =
        // -100 and the second to x = 1100, so the corner becomes (1100,-100).
        const auto crossing = crossingOfDuctLines(p1, c1, c2, n2);
        if (!crossing)
            return group;
        previous = p1;
        next = n2;
        corner = *crossing;
    }
    // Legs that run straight on or fold back have no usable corner. Turning them away keeps the
    // turn between 0 and 180 degrees, so the tangent below is neither zero nor unbounded.
    const Vector3d toPrevious = previous - corner, toNext = next - corner;
    if (toPrevious.length() == 0.0 || toNext.length() == 0.0 ||
        toPrevious.isParallelTo(toNext, host::geom::Tol::global()))
        return group;

    ElementDrawing e(*this, previous, corner);
    AcDbDrawContext& dc = e.dc();
    const double h1 = planeHeading(previous, corner);
    const double h2 = planeHeading(corner, next);
    // The turn is brought into the range of half a circle either way, positive to the left: from
    // 350 to 10 degrees the difference of -340 becomes +20.
    double m = h2 - h1;
    if (m > kPi)
        m -= 2 * kPi;
    else if (m < -kPi)
        m += 2 * kPi;
    const double o = std::fabs(m);
    // phi is half the angle between the legs. An arc of radius r touches both of them at r / t
    // from the corner: r itself for a 90 degree turn, about 0.41 r for 45 degrees.
    const double phi = (kPi - o) / 2;
    const double t = std::tan(phi);
    const bool left = m > 0;
    const Vector3d e1 = unitTowards(corner, previous), e2 = unitTowards(corner, next);
    const double w1 = width1 * u, w2 = width2 * u;
    const double lin = leadIn * u, lout = leadOut * u;
    Point3d start, end;

    if (curvedBends && isRound) {
        const double d = w1;
        // This is the radius of the axis; the edges lie half a diameter either side. A diameter of
        // 200 with a factor of 1.5 gives 300 for the axis, 200 inside and 400 outside.
        const double radius = d * bendRadiusFactor;
        start = corner + e1 * (radius / t);
        end = corner + e2 * (radius / t);
        dc.m_point = start;
        dc.m_angle = h1;
        dc.MoveLeft(d / 2);
        // The left edge is drawn first. It is the inner, smaller arc on a left turn and the outer
        // one on a right turn.
        e.outline(left ? dc.ArcLeft(radius - d / 2, m) : dc.ArcRight(radius + d / 2, o));
        e.endLine(kRoundBend, 0.0, width2, [&] { return dc.LineRight(w2); });
        // Facing backwards, the return arc turns the opposite way, and a line to the right then
        // closes the inlet.
        dc.m_angle += kPi;
        e.outline(left ? dc.ArcRight(radius + d / 2, m) : dc.ArcLeft(radius - d / 2, o));
        e.endLine(kRoundBend, 0.0, width1, [&] { return dc.LineRight(d); });
        e.hatch();
        dc.m_point = start;
        dc.m_angle = h1;
        dc.SelectColor(axisColour);
        dc.SelectLinetype(axisLinetype, nullptr);
        dc.SelectWeight(axisLineweight);
        ductArc(dc, left, radius, o);
    } else if (curvedBends && width1 == width2) {
        const double r = innerRadius * u;
        // The tangent belongs to the axis, whose radius is the inner radius plus half the width.
        // Width 400, inner radius 100 and a lead of 50 at 90 degrees put the start 350 before the
        // corner.
        const double tangent = (w1 / 2 + r) / t;
        start = corner + e1 * (lin + tangent);
        end = corner + e2 * (lout + tangent);
        dc.m_point = start;
        dc.m_angle = h1;
        dc.MoveLeft(w1 / 2);
        e.outline(dc.LineFront(lin));
        e.outline(left ? dc.ArcLeft(r, m) : dc.ArcRight(r + w1, o));
        e.outline(dc.LineFront(lout));
        e.endLine(kBendEqual, height2, width2, [&] { return dc.LineRight(w2); });
        e.outline(dc.LineBack(lout));
        dc.m_angle += kPi;
        e.outline(left ? dc.ArcRight(r + w1, m) : dc.ArcLeft(r, o));
        e.outline(dc.LineFront(lin));
        e.endLine(kBendEqual, height1, width1, [&] { return dc.LineRight(w1); });
        e.hatch();
        dc.m_angle = h1;
    } else if (curvedBends) {
        // Different plan widths: the inner edge keeps the inner radius between its leads; the
        // outer edge's leads are evened out by a straight piece on the longer side so that one
        // arc touches both outer edge lines.
        const double r = innerRadius * u;
        const double inner1 = left ? h1 + kQuarter : h1 - kQuarter; // towards the inner side
        const double inner2 = left ? h2 + kQuarter : h2 - kQuarter;
        const Point3d i1a = polarPoint(corner, inner1, w1 / 2);
        const Point3d i2a = polarPoint(corner, inner2, w2 / 2);
        // With unequal widths the inner edges do not cross on the corner's bisector, so the
        // crossing is computed. Using it unchecked relies on the parallel test above.
        const Point3d innerCorner =
            *crossingOfDuctLines(i1a, polarPoint(i1a, h1, 1.0), i2a, polarPoint(i2a, h2, 1.0));
        const double innerTangent = r / t;
        const Point3d inletInner = polarPoint(innerCorner, h1, -(innerTangent + lin));
        const Point3d outletInner = polarPoint(innerCorner, h2, innerTangent + lout);
        start = polarPoint(inletInner, inner1, -w1 / 2);
        end = polarPoint(outletInner, inner2, -w2 / 2);
        const Point3d inletOuter = polarPoint(inletInner, inner1, -w1);
        const Point3d outletOuter = polarPoint(outletInner, inner2, -w2);
        // Inner edge: lead, arc, lead.
        dc.m_point = inletInner;
        dc.m_angle = h1;
        e.outline(dc.LineFront(lin));
        e.outline(ductArc(dc, left, r, o));
        e.outline(dc.LineFront(lout));
        // Outlet line, from the left edge to the right one.
        const Point3d outletLeft = left ? outletInner : outletOuter;
        // On a left turn the inner edge is the left one, on a right turn the outer edge is.
        const Point3d outletRight = left ? outletOuter : outletInner;
        e.endLine(kBendDifferent, height2, width2,
                  [&] { return dc.Line(outletLeft, outletRight); });
        // Outer edge: the leads, the evening piece and the arc about the edge lines' crossing.
        const Point3d outerLead2 = polarPoint(outletOuter, h2, -lout);
        const Point3d outerLead1 = polarPoint(inletOuter, h1, lin);
        e.outline(dc.Line(outletOuter, outerLead2));
        e.outline(dc.Line(inletOuter, outerLead1));
        const Point3d crossing =
            *crossingOfDuctLines(inletOuter, outerLead1, outletOuter, outerLead2);
        const double reach1 = crossing.distanceTo(outerLead1);
        const double reach2 = crossing.distanceTo(outerLead2);
        // An arc touching both lines needs equal distances from their crossing. With 500 and 300
        // left over, it starts and ends 300 away and a straight of 200 fills the longer side.
        const double reach = std::min(reach1, reach2);
        const Point3d arcStart = polarPoint(crossing, h1, -reach);
        const Point3d arcEnd = polarPoint(crossing, h2, reach);
        if (reach1 > reach)
            e.outline(dc.Line(outerLead1, arcStart));
        if (reach2 > reach)
            e.outline(dc.Line(arcEnd, outerLead2));
        dc.m_point = arcStart;
        dc.m_angle = h1;
        // Reverses the r / t rule: the distance from the crossing times t is the radius.
        e.outline(ductArc(dc, left, reach * t, o));
        // Inlet line, from the right edge to the left one.
        const Point3d inletLeft = left ? inletInner : inletOuter;
        const Point3d inletRight = left ? inletOuter : inletInner;
        e.endLine(kBendDifferent, height1, width1, [&] { return dc.Line(inletRight, inletLeft); });
        e.hatch();
    } else if (isRound) {
        const double d = w1;
        // Half the diameter over t is how far the mitre reaches along the axis. For a diameter of
        // 200, a lead of 50 and 90 degrees, the start lies 150 before the corner, the inner edge
        // is 50 long and the outer 250.
        start = corner + e1 * (lin + d / (2 * t));
        end = corner + e2 * (lout + d / (2 * t));
        dc.m_point = start;
        dc.m_angle = h1;
        dc.MoveLeft(d / 2);
        e.outline(dc.LineFront(left ? lin : lin + d / t));
        const Point3d leftCorner = dc.m_point;
        dc.m_angle += m;
        e.outline(dc.LineFront(left ? lout : lout + d / t));
        const ObjectId outlet =
            e.endLine(kRoundElbow, 0.0, width1, [&] { return dc.LineRight(d); });
        // Only the stored line is turned round; the context still stands at the right edge, where
        // the next line goes on.
        AcDbDrawContext::SwapLineEndpoints(outlet);
        e.outline(dc.LineBack(left ? lout + d / t : lout));
        const Point3d rightCorner = dc.m_point;
        dc.m_angle -= m;
        e.outline(dc.LineBack(left ? lin + d / t : lin));
        e.endLine(kRoundElbow, 0.0, width1, [&] { return dc.LineLeft(d); });
        e.hatch();
        dc.SelectColor(axisColour);
        dc.SelectWeight(axisLineweight);
        // The seam between the two halves is drawn before the axis linetype is selected, so it
        // shares only the colour and weight of the axis.
        dc.Line(leftCorner, rightCorner);
        dc.SelectLinetype(axisLinetype, nullptr);
        dc.Line(start, corner);
        dc.Line(corner, end);
    } else {
        // Mitred rectangular elbow: the inner edge turns at its corner, the outer edge meets at
        // the crossing of both legs' outer edge lines.
        start = corner + e1 * (lin + w1 / (2 * t));
        const double innerSide = left ? kQuarter : -kQuarter;
        dc.m_point = polarPoint(start, h1 + innerSide, w1 / 2);
        dc.m_angle = h1;
        const Point3d inletInner = dc.m_point;
        e.outline(dc.LineFront(lin));
        dc.m_angle += m;
        e.outline(dc.LineFront(lout));
        const Point3d outletInner = dc.m_point;
        const Point3d outletOuter = polarPoint(outletInner, h2 - innerSide, w2);
        const Point3d inletOuter = polarPoint(inletInner, h1 - innerSide, w1);
        // Taken from the outlet as drawn, so that the reported end is the middle of its opening
        // even when the two widths differ.
        end = polarPoint(outletInner, h2 - innerSide, w2 / 2);
        const ObjectId outlet =
            e.endLine(kElbow, height2, width2, [&] { return dc.Line(outletInner, outletOuter); });
        // On a right turn inner to outer runs from right to left; the swap makes the outlet line
        // run left to right, as on a left turn. The inlet is likewise kept right to left.
        if (!left)
            AcDbDrawContext::SwapLineEndpoints(outlet);
        const auto outerCorner = crossingOfDuctLines(outletOuter, polarPoint(outletOuter, h2, 1.0),
                                                     inletOuter, polarPoint(inletOuter, h1, 1.0));
        // Without a crossing, the outer edge goes directly from outlet to inlet.
        const Point3d turn = outerCorner ? *outerCorner : outletOuter;
        e.outline(dc.Line(outletOuter, turn));
        e.outline(dc.Line(turn, inletOuter));
        const ObjectId inlet =
            e.endLine(kElbow, height1, width1, [&] { return dc.Line(inletOuter, inletInner); });
        if (!left)
            AcDbDrawContext::SwapLineEndpoints(inlet);
        e.hatch();
    }

    // The axis offset is taken back to the left of each leg's own heading, so callers get points
    // on the lines they passed in.
    bendStart = polarPoint(start, h1 + kQuarter, a);
    bendEnd = polarPoint(end, h2 + kQuarter, a);
    drawing.lastPoint = bendEnd;
    drawing.heading = h2;
    e.group(group);
    return group;
}

} // namespace Kanal2d
