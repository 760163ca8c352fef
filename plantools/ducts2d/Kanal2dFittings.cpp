// The fittings drawn at the run end from the fitting dialog: bends to the side and up or down,
// transitions of one shape and between shapes, offsets and breeches.
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "plantools/ducts2d/internal/FittingFrame.h"

#include "plantools/app/PipeEnvironment.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;
using Kanal2d::internal::ElementDrawing;
using Kanal2d::internal::FittingFrame;
using Kanal2d::internal::FittingStyle;
using Kanal2d::internal::polarPoint;

namespace {

constexpr double kFitPi = std::numbers::pi;
constexpr double kFitQuarter = std::numbers::pi / 2;

} // namespace

namespace Kanal2d {

// Finds how far the corners of a slanted offset must shift along the duct so that the slanted
// piece keeps the full width b, the smaller of the two widths. P is the outlet corner on one side
// and Q the inlet corner on the opposite side. The line through P that passes Q at distance b
// meets the inlet's other side at the shifted corner. With length 1000, both widths 300, offset
// 200 and lead 100, P is (900, 100), Q is (100, 0) and the result is 38. Zero means that the
// corners stay at the leads.
double offsetSlantCorrection(double length, double width1, double width2, double offset,
                             double lead)
{
    const double b = width2 > 0.0 && width2 < width1 ? width2 : width1;
    const double rest = b - offset;
    // The shortest length at which the slant can hold the width b between two leads: in the
    // example above 282 + 200 = 482. Once the offset is larger than b, the slant needs the whole
    // of b along the duct.
    const double fmin = rest < 0.0
                            ? 2 * lead + b
                            : std::trunc(std::sqrt(std::max(0.0, b * b - rest * rest))) + 2 * lead;
    if (length < fmin)
        return 0.0;
    // At exactly this length the slanted piece stands square to the duct and the shift is the full
    // width. Returning b directly avoids an arcsine at 1 followed by a truncation, which could
    // lose a whole unit.
    if (rest <= 0.0 && fmin == length)
        return b;
    const double px = length - lead, py = rest, qx = lead, qy = 0.0;
    const double qp = std::hypot(px - qx, py - qy);
    if (!(qp > 0.0))
        return 0.0;
    // The root in fmin loses its fraction, so a length right at the limit can bring P nearer to Q
    // than b: 282 along and 100 across give 299.2 against 300. Without the clamp the arcsine would
    // then be no number.
    const double alpha = std::asin(std::clamp(b / qp, -1.0, 1.0));
    const double beta = std::atan2(qy - py, qx - px);
    const double dir = beta - alpha;
    // The line through P in that direction meets the line y = b.
    const double dy = std::sin(dir);
    // With an offset of zero the line runs along y = b itself and has no single meeting point with
    // it, so no shift is returned.
    if (std::fabs(dy) < 1e-12)
        return 0.0;
    const double t = (b - py) / dy;
    const double x = px + t * std::cos(dir);
    // The shift is cut to a whole number of the units passed in, so 38.7 becomes 38.
    return std::fabs(std::trunc(x - lead));
}

// A transition is centred when the offset of one side is half the difference of the widths,
// because both sides then move by the same amount. From 300 to 500 that offset is 100; 101 still
// counts as centred and 102 does not. The callers pass unscaled sizes, so the tolerance of 1 does
// not depend on unitFactor.
bool isCentredTransition(double width1, double width2, double offset)
{
    return std::fabs((width2 - width1) / 2 - offset) <= 1.0;
}

// --- bends ------------------------------------------------------------------------------------

ObjectId& tRun::drawBend(ObjectId& group, const Point3d& start, const Point3d& direction,
                         int orientation)
{
    group = ObjectId();
    const double u = unitFactor;
    const double h = internal::planeHeading(start, direction);
    const double theta = bendAngle;
    if (orientation == kOrientLeft || orientation == kOrientRight) {
        // bendAngle is in radians and measures the turn away from the heading, so a straight duct
        // would be 0. t is the cotangent of half that turn; dividing a radius by it gives the
        // distance from the corner to the point where the arc begins.
        const double t = std::tan((kFitPi - theta) / 2);
        const double d = width1 * u, r = innerRadius * u;
        double back = 0.0, on = 0.0;
        if (isRound && curvedBends) {
            // The arc's radius is the diameter times bendRadiusFactor. For 200 and 1.5 the legs
            // are 300 long at a right angle and 173 at 60 degrees.
            back = on = d * bendRadiusFactor / t;
        } else if (isRound) {
            // A round elbow without an arc meets at the mitre: half the diameter over t, with the
            // same leadIn added on both legs.
            back = on = (d / 2) / t + leadIn * u;
        } else if (curvedBends) {
            const double w = width1 * u, w2 = width2 * u;
            // With different widths each leg has to clear half the width of the other leg plus the
            // inner radius. For widths 400 and 300 and a radius of 100, the incoming leg takes 150
            // + 100 = 250 and the outgoing one 200 + 100 = 300, before the leads. With equal
            // widths both legs use the same value, scaled by the tangent of half the angle.
            const double g = w2 != w ? w2 / 2 + r : std::tan(theta / 2) * (w / 2 + r);
            const double f2 = w2 != w ? w / 2 + r : g;
            back = g + leadIn * u;
            on = leadOut * u + f2;
        } else {
            const double term = std::tan(theta / 2) * (width1 * u / 2 + r);
            back = term + leadIn * u;
            on = leadOut * u + term;
        }
        const Point3d corner = polarPoint(start, h, back);
        const Point3d next =
            polarPoint(corner, orientation == kOrientLeft ? h + theta : h - theta, on);
        Point3d bendStart, bendEnd;
        return drawCornerBend(group, start, corner, next, bendStart, bendEnd);
    }
    if (orientation != kOrientUp && orientation != kOrientDown)
        return group;
    const bool up = orientation == kOrientUp;

    ElementDrawing e(*this, start, direction);
    AcDbDrawContext& dc = e.dc();
    // The frame's first coordinate runs along the heading and its second to the left. Its origin
    // is moved to the right by axisOffset, so the fitting is drawn about the duct's own centre
    // line and not about the run's point.
    const FittingFrame f{polarPoint(start, h - kFitQuarter, axisOffset * u), h, 1.0};
    FittingStyle style(dc);
    if (isRound) {
        const double d = width1 * u;
        // The distance from the inlet to the centre of the vertical pipe's circle: the bend radius
        // for a curved bend, otherwise the lead plus half the diameter, which puts the circle's
        // near edge exactly at the end of the lead.
        const double len = curvedBends ? d * bendRadiusFactor : leadIn * u + d / 2;
        const int code = curvedBends ? kRoundBend : kRoundElbow;
        e.outline(dc.Line(f.at(0, d / 2), f.at(len, d / 2)));
        e.outline(dc.Line(f.at(len, -d / 2), f.at(0, -d / 2)));
        // Every entity from the inlet line on carries the element's record.
        e.addRecord(code, true, 0.0, width1);
        e.outline(dc.Line(f.at(0, -d / 2), f.at(0, d / 2)));
        // The half circle facing away from the inlet completes the outline. The other half lies
        // inside the duct, so it is drawn after the hatch and outside the outline, and in the
        // hidden style when the pipe goes down.
        dc.m_point = f.at(len, d / 2);
        dc.m_angle = h;
        e.outline(dc.ArcRight(d / 2, kFitPi));
        e.hatch();
        dc.m_point = f.at(len, -d / 2);
        dc.m_angle = h + kFitPi;
        if (!up)
            style.select(hiddenColour, &hiddenLinetype, hiddenLineweight);
        dc.ArcRight(d / 2, kFitPi);
        style.restore();
        if (up)
            e.insertBlock("Duct\\Mond", f.at(len, 0), h, d, d);
        style.select(axisColour, &axisLinetype, axisLineweight);
        dc.Line(f.at(0, 0), f.at(len + d / 2, 0));
        const ObjectId across = dc.Line(f.at(len, d / 2), f.at(len, -d / 2));
        AcDbDrawContext::SwapLineEndpoints(across);
        style.restore();
        dc.Empty();
    } else {
        // In a bend up or down the plan shows the height across the duct, while the width lies in
        // the plane of the bend. That is why the sides stand hh apart, and why the record below is
        // given width1 before height1: the last size passed is the one the inlet line shows in
        // plan.
        const double hh = height1 * u, r = innerRadius * u;
        const double s = std::sin(theta);
        const bool elbow = !curvedBends;
        const int code = elbow ? (height1 == height2 ? kElbow : kElbowDifferent)
                               : (height1 == height2 ? kBendEqual : kBendDifferent);
        // Along the heading, first is the distance to the near edge of the vertical opening and
        // second the opening's own projection. At 45 degrees upwards, with radius 100, both leads
        // 50 and width2 300, first is 70.7 + 50 + 35.4 = 156.1 and second is 212.1. At a right
        // angle the cosine is 0, so up and down agree.
        const double first =
            elbow ? leadIn * u
                  : (up ? r * s + leadIn * u + leadOut * u * std::cos(theta) : r * s + leadIn * u);
        const double second = width2 * u * s;
        const double total = first + second;
        if (elbow) {
            e.outline(dc.Line(f.at(0, hh / 2), f.at(total, hh / 2)));
        } else {
            e.outline(dc.Line(f.at(0, hh / 2), f.at(first, hh / 2)));
            e.outline(dc.Line(f.at(first, hh / 2), f.at(total, hh / 2)));
        }
        e.outline(dc.Line(f.at(total, hh / 2), f.at(total, -hh / 2)));
        if (elbow) {
            e.outline(dc.Line(f.at(total, -hh / 2), f.at(0, -hh / 2)));
        } else {
            e.outline(dc.Line(f.at(total, -hh / 2), f.at(first, -hh / 2)));
            e.outline(dc.Line(f.at(first, -hh / 2), f.at(0, -hh / 2)));
        }
        e.addRecord(code, false, width1, height1);
        e.outline(dc.Line(f.at(0, -hh / 2), f.at(0, hh / 2)));
        e.hatch();
        e.flangeAcross(f.at(0, 0), h, height1);
        if (!up)
            style.select(hiddenColour, &hiddenLinetype, hiddenLineweight);
        const Point3d p = f.at(first, hh / 2);
        dc.Line(f.at(first, -hh / 2), p);
        const Point3d fl = f.at(total, hh / 2), fr = f.at(total, -hh / 2);
        // The inner point of the opening symbol lies a quarter of the opening in from its far left
        // corner. Upwards the two strips along the left and far edges are filled; downwards the
        // same point is only joined to two corners by hidden lines.
        const Point3d q = f.at(total - second / 4, hh / 2 - hh / 4);
        if (up) {
            e.solid(p, fl, q);
            e.solid(fl, fr, q);
        } else {
            dc.Line(p, q);
            dc.Line(fr, q);
        }
        style.restore();
        dc.Empty();
        if (labelled) {
            const double angle = internal::labelAngle(h - kFitQuarter);
            const double upward = angle + kFitQuarter;
            const double ls = e.labelSize();
            // The two numbers share one base point and lie one and a half label sizes apart,
            // measured along the upward direction of the text, so they do not overlap however the
            // duct is turned.
            const Point3d base = f.at(first + width2 * u / 2, hh / 2 - height2 * u / 2);
            CString text;
            text.Format("%.0f", height2);
            e.label(polarPoint(base, upward, 0.25 * ls), angle, text);
            text.Format("%.0f", width2);
            e.label(polarPoint(base, upward, -1.25 * ls), angle, text);
        }
    }
    e.group(group);
    drawing.finishRun();
    return group;
}

// --- transitions ------------------------------------------------------------------------------

namespace {

// The slanted outline shared by same-shape transitions and shape transitions, in the frame's
// sides: inlet width w1 at 0, outlet width w2 at `length`, leads `lead` at both ends, the left
// side moving outwards by `shift` (the right side follows from the widths). Returns the inlet
// and outlet lead ends: inlet left, inlet right, outlet left, outlet right.
struct TransitionOutline {
    Point3d inletLeft, inletRight, slantInLeft, slantInRight, slantOutLeft, slantOutRight,
        outletLeft, outletRight;
};

TransitionOutline transitionOutline(const FittingFrame& f, double w1, double w2, double length,
                                    double lead, double leftShift)
{
    TransitionOutline o;
    // Only the left side is given; the right side follows by subtracting the outlet width. Going
    // from 300 to 500 with a shift of 100 puts the outlet sides at 250 and -250, while a shift of
    // 200 leaves the right side in line at -150.
    const double outLeft = w1 / 2 + leftShift;
    o.inletLeft = f.at(0, w1 / 2);
    o.inletRight = f.at(0, -w1 / 2);
    o.slantInLeft = f.at(lead, w1 / 2);
    o.slantInRight = f.at(lead, -w1 / 2);
    o.slantOutLeft = f.at(length - lead, outLeft);
    o.slantOutRight = f.at(length - lead, outLeft - w2);
    o.outletLeft = f.at(length, outLeft);
    o.outletRight = f.at(length, outLeft - w2);
    return o;
}

} // namespace

// To the side, the transition is drawn as a slanted outline in plan and the run may go on from its
// outlet. In a rectangular run each other orientation gives the two cross sections laid over each
// other, after which the run is finished. A round run draws nothing unless the orientation is left
// or right.
ObjectId& tRun::drawTransition(ObjectId& group, const Point3d& start, const Point3d& direction,
                               int orientation)
{
    group = ObjectId();
    const double u = unitFactor;
    const double h = internal::planeHeading(start, direction);
    const int insertMode = Kanal2d::internal::fittingInsertMode();
    const double length = partLength * u, w1 = width1 * u, w2 = width2 * u;
    const double s1 = offset1 * u;
    const FittingFrame f{polarPoint(start, h - kFitQuarter, axisOffset * u), h, 1.0};

    if (isRound && orientation != kOrientLeft && orientation != kOrientRight)
        return group;
    ElementDrawing e(*this, start, direction);
    AcDbDrawContext& dc = e.dc();
    FittingStyle style(dc);

    if (orientation == kOrientLeft || orientation == kOrientRight) {
        const bool round = isRound != 0;
        // Round transitions take their lead from teeOffsets[2] and rectangular ones from
        // leadBranch, so the two fields must be filled according to the shape.
        const double lead = (round ? teeOffsets[2] : leadBranch) * u;
        const int code =
            round
                ? (isCentredTransition(width1, width2, offset1) ? kRoundTransitionCentred
                                                                : kRoundTransition)
                : (isCentredTransition(width1, width2, offset1) ? kTransitionCentred : kTransition);
        // Orientation 0 moves the left side out by s1, 3 the right side: the left side then lies
        // at the outlet's width from the moved right side.
        const double leftShift = orientation == kOrientLeft ? s1 : w2 - w1 - s1;
        const TransitionOutline o = transitionOutline(f, w1, w2, length, lead, leftShift);
        e.outline(dc.Line(o.inletLeft, o.slantInLeft));
        e.outline(dc.Line(o.slantInLeft, o.slantOutLeft));
        e.outline(dc.Line(o.slantOutLeft, o.outletLeft));
        e.recordLine(code, round, height2, width2, o.outletLeft, o.outletRight);
        e.outline(dc.Line(o.outletRight, o.slantOutRight));
        e.outline(dc.Line(o.slantOutRight, o.slantInRight));
        e.outline(dc.Line(o.slantInRight, o.inletRight));
        e.recordLine(code, round, height1, width1, o.inletRight, o.inletLeft);
        // The sign changes only after s1 and the code have been taken, so the outline above is
        // unaffected. The member keeps the new sign, and whatever reads offset1 after this,
        // another call included, gets the opposite value.
        if (!round && orientation == kOrientRight)
            offset1 = -offset1;
        e.hatch();
        const Point3d outletCentre = Kanal2d::internal::middleOf(o.outletLeft, o.outletRight);
        if (round) {
            // The cross lines at the two leads take the axis colour and weight but keep the
            // current linetype; the axis linetype is set only for the three pieces of the centre
            // line that follow.
            style.select(axisColour, nullptr, axisLineweight);
            dc.Line(o.slantInLeft, o.slantInRight);
            dc.Line(o.slantOutLeft, o.slantOutRight);
            style.linetype(axisLinetype);
            const Point3d inCentre = f.at(0, 0);
            const Point3d a = polarPoint(inCentre, h, lead);
            const Point3d b = polarPoint(outletCentre, h, -lead);
            dc.Line(inCentre, a);
            dc.Line(a, b);
            dc.Line(b, outletCentre);
            style.restore();
        } else {
            // With equal widths the outline gives no hint that the height changes, so two cross
            // lines mark where the sloping part begins and ends.
            if (width1 == width2 && height1 != height2 && offset2 != 0.0) {
                const ObjectId first = dc.Line(o.slantInLeft, o.slantInRight);
                AcDbDrawContext::SwapLineEndpoints(first);
                dc.Line(f.at(length - lead, -w1 / 2), f.at(length - lead, w1 / 2));
            }
            e.flange(f.at(0, 0), h, width1);
            e.flange(outletCentre, h, width2);
            e.labelOpening(f.at(0, 0), h - kFitQuarter, width1, height1);
            e.labelOpening(outletCentre, h - kFitQuarter, width2, height2);
        }
        e.group(group);
        // When the run goes on, the next point is the outlet centre moved back to the left by
        // axisOffset. This undoes the shift made for the frame, so the offset is not added again
        // with each fitting.
        if (insertMode) {
            drawing.finishRun();
        } else {
            drawing.lastPoint = polarPoint(outletCentre, h + kFitQuarter, axisOffset * u);
            drawing.heading = h;
        }
        return group;
    }

    // Rectangular up or down: the inlet and outlet sections side by side in plan, turned by the
    // user afterwards.
    const double h1 = height1 * u, h2 = height2 * u, s2 = offset2 * u;
    // Here the width lies along the heading and the height across it, with the inlet section
    // centred on the frame's origin.
    const Point3d p1 = f.at(-w1 / 2, h1 / 2);
    const Point3d p2 = f.at(w1 / 2, h1 / 2);
    const Point3d p3 = f.at(w1 / 2, -h1 / 2);
    const Point3d p4 = f.at(-w1 / 2, -h1 / 2);
    e.outline(dc.Line(p1, p2));
    e.outline(dc.Line(p2, p3));
    e.outline(dc.Line(p3, p4));
    e.outline(dc.Line(p4, p1));
    e.hatch();
    // The outlet section hangs from its own first corner, which is p1 moved s1 along the heading
    // and s2 to the right. An inlet of 400 by 300 with both offsets 50 and an outlet of 300 by 200
    // leaves a margin of 50 on all four sides.
    const FittingFrame q{polarPoint(polarPoint(p1, h - kFitQuarter, s2), h, s1), h, 1.0};
    const Point3d q1 = q.at(0, 0), q2 = q.at(w2, 0), q3 = q.at(w2, -h2), q4 = q.at(0, -h2);
    dc.Line(q1, q2);
    dc.Line(q2, q3);
    dc.Line(q3, q4);
    dc.Line(q4, q1);
    const double k = std::min(w2, h2) / 4;
    const Point3d t = q.at(w2 - k, -k);
    e.solid(q1, q2, t);
    e.solid(q3, q2, t);
    style.select(axisColour, nullptr, axisLineweight);
    // Each inlet corner is joined to the matching outlet corner, so p1 to p4 and q1 to q4 must be
    // numbered in the same order or these edges would cross.
    dc.Line(p1, q1);
    dc.Line(p2, q2);
    dc.Line(p3, q3);
    dc.Line(p4, q4);
    style.restore();
    if (labelled) {
        // One number above the other, so that they stay apart.
        const Point3d centre = q.at(w2 / 2, -h2 / 2);
        const double angle = internal::labelAngle(h);
        const double upward = angle + kFitQuarter;
        const double ls = e.labelSize();
        CString text;
        text.Format("%.0f", width2);
        e.label(polarPoint(centre, upward, 0.25 * ls), angle, text);
        text.Format("%.0f", height2);
        e.label(polarPoint(centre, upward, -1.25 * ls), angle, text);
    }
    std::vector<ObjectId> made = dc.m_ids;
    e.group(group);
    host::db::ads_name selection{};
    // If no selection set can be made, only the turning is left out; the group and the end of the
    // run are not affected. The empty string after the selection ends the command's prompt for
    // objects.
    if (internal::idArrayToSelectionSet(made, selection)) {
        const Point3d a = f.origin;
        const host::db::ads_point base = {a.x, a.y, a.z};
        host::editor::acedCommandS(host::db::RTSTR, "._ROTATE", host::db::RTPICKS, selection,
                                   host::db::RTSTR, "", host::db::RTPOINT, base, host::db::RTSTR,
                                   "\\", host::db::RTNONE);
        host::editor::acedSSFree(selection);
    }
    drawing.finishRun();
    return group;
}

// Joins a rectangular and a round end. width1 and height1 belong to the rectangular end and width2
// to the round one, whichever of them the run comes from; fromRound changes only the placing, not
// the meaning of the sizes.
ObjectId& tRun::drawShapeTransition(ObjectId& group, const Point3d& start, const Point3d& direction,
                                    int orientation, int fromRound)
{
    group = ObjectId();
    if (orientation != kOrientLeft && orientation != kOrientRight)
        return group;
    const double u = unitFactor;
    const double h = internal::planeHeading(start, direction);
    const double length = partLength * u, w1 = width1 * u, w2 = width2 * u, s1 = offset1 * u;
    const double lead = leadBranch * u;
    ElementDrawing e(*this, start, direction);
    AcDbDrawContext& dc = e.dc();
    FittingStyle style(dc);
    const double mirror = orientation == kOrientLeft ? 1.0 : -1.0;
    Point3d b = start;
    double heading = h;
    // In the frame the round end's centre lies w1/2 + s1 - w2/2 off the axis. The frame's origin
    // is therefore moved by the opposite amount, and the two cancel at the start point. For a
    // rectangle of 400, a round end of 300 and no offset, both are 50.
    if (fromRound) {
        // Drawn back from the rectangular end, placed so that the round end comes to lie on the
        // run's end: on the side away from the one the orientation moves, so mirrored for the
        // right-hand side.
        b = polarPoint(polarPoint(start, h, length), h - kFitQuarter * mirror,
                       w2 / 2 - s1 - w1 / 2);
        heading = h + kFitPi;
    }
    const FittingFrame f{b, heading, mirror};
    // The rectangular end at 0, the round end at `length`; the left side moves by s1.
    const TransitionOutline o = transitionOutline(f, w1, w2, length, lead, s1);
    e.outline(dc.Line(o.inletLeft, o.slantInLeft));
    e.outline(dc.Line(o.slantInLeft, o.slantOutLeft));
    e.outline(dc.Line(o.slantOutLeft, o.outletLeft));
    e.recordLine(kRoundTransitionCentred, true, 0.0, width2, o.outletLeft, o.outletRight);
    e.outline(dc.Line(o.outletRight, o.slantOutRight));
    e.outline(dc.Line(o.slantOutRight, o.slantInRight));
    e.outline(dc.Line(o.slantInRight, o.inletRight));
    e.recordLine(kRoundTransitionCentred, false, height1, width1, o.inletRight, o.inletLeft);
    if (orientation == kOrientRight)
        offset1 = -offset1;
    e.hatch();
    const Point3d rectCentre = f.at(0, 0);
    const Point3d roundCentre = Kanal2d::internal::middleOf(o.outletLeft, o.outletRight);
    e.flangeAcross(rectCentre, heading, width1);
    if (flangeWidth > 0.0)
        dc.Line(o.slantOutLeft, o.slantOutRight);
    style.select(axisColour, nullptr, axisLineweight);
    // Finds a point on the line at the round end's lead, as a fraction of its width counted from
    // the frame's left side. The lines from the rectangle's corners go to the quarter points, so
    // for a width of 400 they end at 100, 200 and 300, and both corners share the middle one.
    auto across = [&](double part) {
        return polarPoint(o.slantOutLeft, heading - kFitQuarter * mirror, w2 * part);
    };
    dc.Line(o.slantInLeft, across(0.25));
    dc.Line(o.slantInLeft, across(0.5));
    dc.Line(o.slantInRight, across(0.5));
    dc.Line(o.slantInRight, across(0.75));
    dc.Line(o.slantInLeft, o.slantInRight);
    style.linetype(axisLinetype);
    dc.Line(roundCentre, polarPoint(roundCentre, heading, -leadOut * u));
    style.restore();
    e.group(group);
    // The run goes on from the end that is not at the start: the rectangular one at b, or the
    // centre of the round one. The heading is h in both cases, because the local heading is
    // reversed when drawing from the round end.
    if (fromRound) {
        drawing.lastPoint = b;
        drawing.heading = h;
    } else {
        drawing.lastPoint = roundCentre;
        drawing.heading = h;
    }
    return group;
}

// --- offsets and breeches ---------------------------------------------------------------------

ObjectId& tRun::drawOffset(ObjectId& group, const Point3d& start, const Point3d& direction,
                           int orientation)
{
    group = ObjectId();
    const bool sideways = orientation == kOrientLeft || orientation == kOrientRight;
    if (isRound && !sideways)
        return group;
    if (!sideways && orientation != kOrientUp && orientation != kOrientDown)
        return group;
    const double u = unitFactor;
    const double h = internal::planeHeading(start, direction);
    const double length = partLength * u, w1 = width1 * u, w2 = width2 * u, s = offset1 * u;
    const double lead = leadBranch * u;
    // All the sizes passed here are already scaled, so the shift g is in drawing units and can be
    // used directly in the points below.
    const double g = offsetSlantCorrection(length, w1, w2, s, lead);
    const bool round = isRound != 0;
    const int code = round ? kRoundOffset : (width1 == width2 ? kOffsetEqual : kOffsetDifferent);
    ElementDrawing e(*this, start, direction);
    AcDbDrawContext& dc = e.dc();
    FittingStyle style(dc);

    if (sideways) {
        const double mirror = orientation == kOrientLeft ? 1.0 : -1.0;
        const FittingFrame f{start, h, mirror};
        const Point3d il = f.at(0, w1 / 2), ir = f.at(0, -w1 / 2);
        const Point3d e1 = f.at(lead, w1 / 2);
        // The left side bends at the lead and again g before the outlet lead; the right side bends
        // g after the inlet lead and then at the outlet lead. With length 1000, widths 300, offset
        // 200 and lead 100, the left side slants from 100 to 862 and the right side from 138 to
        // 900. Both rise 200 over 762 and so stay parallel.
        const Point3d x = f.at(length - lead - g, w1 / 2 + s);
        const Point3d ol = f.at(length, w1 / 2 + s), orr = f.at(length, w1 / 2 + s - w2);
        const Point3d y = f.at(length - lead, w1 / 2 + s - w2);
        const Point3d z = f.at(lead + g, -w1 / 2);
        e.outline(dc.Line(il, e1));
        e.outline(dc.Line(e1, x));
        e.outline(dc.Line(x, ol));
        // In the mirror the outlet runs from right to left and the inlet from left to right;
        // round ends are turned back so that they run as on the left.
        const ObjectId outlet = e.recordLine(code, round, height2, width2, ol, orr);
        e.outline(dc.Line(orr, y));
        e.outline(dc.Line(ir, z));
        e.outline(dc.Line(y, z));
        const ObjectId inlet = e.recordLine(code, round, height1, width1, ir, il);
        if (round && mirror < 0) {
            AcDbDrawContext::SwapLineEndpoints(outlet);
            AcDbDrawContext::SwapLineEndpoints(inlet);
        }
        e.hatch();
        const Point3d outletCentre = Kanal2d::internal::middleOf(ol, orr);
        if (!round) {
            e.flange(f.at(0, 0), h, width1);
            e.flange(outletCentre, h, width2);
        } else {
            style.select(axisColour, nullptr, axisLineweight);
            dc.Line(e1, z);
            dc.Line(x, y);
            style.linetype(axisLinetype);
            // The axis bends halfway between the two side corners, which lie g apart along the
            // duct, hence half of g after each lead: at 119 and 881 in the same example.
            const Point3d a = polarPoint(start, h, lead + g / 2);
            const Point3d b = polarPoint(outletCentre, h, -(lead + g / 2));
            dc.Line(start, a);
            dc.Line(outletCentre, b);
            dc.Line(a, b);
            style.restore();
        }
        e.group(group);
        drawing.lastPoint = outletCentre;
        return group;
    }

    // Seen from above, an offset up or down has no sideways step, so the plan is a plain rectangle
    // as wide as height1. The widths go into the records as the size that is not visible.
    const bool up = orientation == kOrientUp;
    const double hh = height1 * u;
    const FittingFrame f{start, h, 1.0};
    const Point3d il = f.at(0, hh / 2), ol = f.at(length, hh / 2);
    const Point3d orr = f.at(length, -hh / 2), ir = f.at(0, -hh / 2);
    e.outline(dc.Line(il, ol));
    e.recordLine(code, false, width2, height1, ol, orr);
    e.outline(dc.Line(orr, ir));
    e.recordLine(code, false, width1, height1, ir, il);
    e.hatch();
    e.insertBlock("Duct\\Etage", f.at(length / 2, 0), h, up ? -hh / 3 : hh / 3, length / 3);
    e.flange(f.at(0, 0), h, height1);
    e.flange(f.at(length, 0), h, height1);
    // These are the two bend corners of one slanted side, the same pairs that the sideways drawing
    // uses: lead + g and length - lead for up, lead and length - lead - g for down.
    const double first = up ? lead + g : lead;
    const double second = up ? length - lead : length - lead - g;
    dc.Line(f.at(first, hh / 2), f.at(first, -hh / 2));
    dc.Line(f.at(second, hh / 2), f.at(second, -hh / 2));
    e.group(group);
    drawing.lastPoint = f.at(length, 0);
    return group;
}

// Splits a rectangular duct into two parallel outlets with a notch between them. The run is
// finished in every case, even when a round duct or another orientation means that nothing is
// drawn.
ObjectId& tRun::drawBreeches(ObjectId& group, const Point3d& start, const Point3d& direction,
                             int orientation)
{
    group = ObjectId();
    if (isRound || (orientation != kOrientLeft && orientation != kOrientRight)) {
        drawing.finishRun();
        return group;
    }
    const double u = unitFactor;
    const double h = internal::planeHeading(start, direction);
    const double length = partLength * u, w1 = width1 * u, w2 = width2 * u;
    const double wb = branchWidth * u, s = offset1 * u, lead = leadBranch * u;
    const double notch = teeOffsets[1] * u;
    const double mirror = orientation == kOrientLeft ? 1.0 : -1.0;
    const FittingFrame f{start, h, mirror};
    ElementDrawing e(*this, start, direction);
    AcDbDrawContext& dc = e.dc();

    const Point3d il = f.at(0, w1 / 2), e1 = f.at(lead, w1 / 2);
    // A positive offset1 moves the first outlet inwards here, whereas in a transition it moves the
    // side outwards. From this side the first outlet, the notch and the branch follow one another
    // across the duct. For an inlet of 600 with no offset, outlets of 250 and a notch of 100, the
    // sides lie at 300, 50, -50 and -300.
    const double out1Left = w1 / 2 - s;
    const Point3d s1 = f.at(length - lead, out1Left), o1l = f.at(length, out1Left);
    const Point3d o1r = f.at(length, out1Left - w2);
    const Point3d y1 = f.at(length - lead, out1Left - w2);
    // The crotch lies in the middle of the notch and half its width back, so its two edges run at
    // 45 degrees to the duct.
    const Point3d v = f.at(length - lead - notch / 2, out1Left - w2 - notch / 2);
    const Point3d y2 = f.at(length - lead, out1Left - w2 - notch);
    const Point3d o2l = f.at(length, out1Left - w2 - notch);
    const Point3d o2r = f.at(length, out1Left - w2 - notch - wb);
    const Point3d y3 = f.at(length - lead, out1Left - w2 - notch - wb);
    const Point3d e2 = f.at(lead, -w1 / 2), ir = f.at(0, -w1 / 2);
    e.outline(dc.Line(il, e1));
    e.outline(dc.Line(e1, s1));
    e.outline(dc.Line(s1, o1l));
    const ObjectId outlet1 = e.recordLine(kBreeches, false, height1, width2, o1l, o1r);
    e.outline(dc.Line(o1r, y1));
    e.outline(dc.Line(y1, v));
    e.outline(dc.Line(v, y2));
    e.outline(dc.Line(y2, o2l));
    e.recordLine(kBreeches, false, height1, branchWidth, o2l, o2r);
    e.outline(dc.Line(o2r, y3));
    e.outline(dc.Line(y3, e2));
    e.outline(dc.Line(e2, ir));
    const ObjectId inlet = e.recordLine(kBreeches, false, height1, width1, ir, il);
    if (mirror < 0) {
        AcDbDrawContext::SwapLineEndpoints(outlet1);
        AcDbDrawContext::SwapLineEndpoints(inlet);
    }
    e.hatch();
    const Point3d centre1 = Kanal2d::internal::middleOf(o1l, o1r),
                  centre2 = Kanal2d::internal::middleOf(o2l, o2r);
    e.flange(f.at(0, 0), h, width1);
    e.flange(centre1, h, width2);
    e.flange(centre2, h, branchWidth);
    e.labelOpening(f.at(0, 0), h - kFitQuarter, width1, height1);
    e.labelOpening(centre1, h - kFitQuarter, width2, height1);
    e.labelOpening(centre2, h - kFitQuarter, branchWidth, height1);
    e.group(group);
    drawing.lastPoint = centre1;
    drawing.finishRun();
    return group;
}

} // namespace Kanal2d
