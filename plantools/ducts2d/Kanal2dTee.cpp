// T-pieces at the run end: round ones with up to two branches and their penetration marks,
// rectangular ones with one branch, each to the side, up, down or entered through the branch.
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "plantools/ducts2d/internal/FittingFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;
using Kanal2d::internal::ElementDrawing;
using Kanal2d::internal::FittingFrame;
using Kanal2d::internal::FittingStyle;
using Kanal2d::internal::polarPoint;

namespace {

// Draws one T-piece at the end of a duct run and moves the run end to where drawing goes on.
// teeOrientationForAngle turns an angle into one of four orientations, and drawTee takes that or
// the counter one. drawTee first reduces entry through the branch to an ordinary right-hand piece,
// then takes the round or the rectangular path, each split into a side view and an up or down
// view. Each path draws its closed outline first, hatches it, adds the inner marks, groups the
// result and last updates drawing.lastPoint and drawing.heading. teePenetration supplies the depth
// of the round saddle marks.
constexpr double kTeePi = std::numbers::pi;
constexpr double kTeeQuarter = std::numbers::pi / 2;

} // namespace

namespace Kanal2d {

// The depth is the rise of the main duct's arc over the branch's width: with t = 200 and a branch
// of 240, half is 120, the root is 160 and the result 40. Both arguments must be in the same unit,
// t being a radius and the other a diameter.
double teePenetration(double t, double branchDiameter)
{
    const double half = branchDiameter / 2;
    // A branch as wide as the main duct or wider reaches its axis. Without this case a wider one
    // would put a negative number under the root.
    if (t <= half)
        return t;
    return t - std::sqrt(t * t - half * half);
}

// The angle is in radians and may have any size or sign. Each sector includes its upper limit, so
// 45 degrees is still up, while the up sector continues past 315 degrees across zero.
int teeOrientationForAngle(double angle)
{
    constexpr double kDeg = kTeePi / 180;
    angle = std::fmod(angle, 2 * kTeePi);
    // fmod keeps the sign of the angle, so -90 degrees is still negative here; the added full turn
    // makes it 270, which ends up as kOrientRight.
    if (angle < 0)
        angle += 2 * kTeePi;
    if (angle <= 45 * kDeg || angle > 315 * kDeg)
        return kOrientUp;
    if (angle <= 135 * kDeg)
        return kOrientLeft;
    if (angle <= 225 * kDeg)
        return kOrientDown;
    return kOrientRight;
}

ObjectId& tRun::drawTee(ObjectId& group, const Point3d& start, const Point3d& direction,
                        int orientation)
{
    // Cleared first, so that an orientation out of range hands back a null id and leaves the run
    // end alone.
    group = ObjectId();
    if (orientation < kOrientLeft || orientation > kOrientCounter)
        return group;
    // Lengths taken for geometry are multiplied by u, while recordLine, flange and labelOpening
    // get the unscaled sizes. Mixing the two goes unnoticed as long as the factor is 1.
    const double u = unitFactor;
    const bool inserted = internal::fittingInsertMode() == 1;
    double h = internal::planeHeading(start, direction);
    const double L = partLength * u;
    const double k = teeOffsets[1] * u, p = teeOffsets[2] * u;
    Point3d origin = start;
    const bool counter = orientation == kOrientCounter;
    // For round pieces these two fields hold the diameters of the left and right branch, and zero
    // means that there is none.
    double left = branchWidth, right = branchHeight;

    if (counter) {
        double ahead = 0.0, aside = 0.0;
        if (isRound) {
            ahead = k + std::max(width1, width2) * u / 2;
            aside = p;
            // The branch the run enters through must be the right one, so a lone left branch
            // changes over.
            if (right == 0.0)
                std::swap(left, right);
        } else {
            if (teeOption)
                ahead = width1 >= width2 ? k + (width2 - width1 / 2) * u
                                         : k + (width1 - width2 / 2) * u;
            else
                ahead = width1 * u / 2 + k;
            // A rectangular branch begins at p and ends at p plus its width, so its middle lies
            // half a width further on. A round one has its axis at p itself.
            aside = branchWidth * u / 2 + p;
        }
        // Moves from the branch mouth to the main duct's inlet. For a round piece with heading 0
        // and start (0, 0), the origin becomes (ahead, p) and the main duct then runs towards -90
        // degrees. Its right branch, p along, opens back exactly on start.
        origin = polarPoint(polarPoint(origin, h, ahead), h + kTeeQuarter, aside);
        h -= kTeeQuarter;
        orientation = kOrientRight;
    }
    // Where the run goes on when the piece is not inserted: the main duct's outlet.
    const Point3d outletCentre = polarPoint(origin, h, L);
    // Kept before the round case may turn h round, so that the run still leaves in its own
    // direction.
    const double runHeading = h;

    ElementDrawing e(*this, origin, polarPoint(origin, h, 100));
    AcDbDrawContext& dc = e.dc();
    FittingStyle style(dc);
    const bool plane = orientation == kOrientLeft || orientation == kOrientRight;

    if (isRound) {
        // Drawn from the larger end; each branch keeps its side.
        if (width1 < width2) {
            // Half a turn makes the frame's left its right, hence the swap of the branches. From
            // here on p counts from the larger end.
            origin = outletCentre;
            h += kTeePi;
            std::swap(left, right);
        }
        const double big = std::max(width1, width2), small = std::min(width1, width2);
        // With 400 and 300 at factor 1, t is 200, v is 300 and o is 50. The step is as long as it
        // is high, so the taper slopes at 45 degrees over the last 50 before the outlet.
        const double t = big * u / 2, v = small * u, o = (big - small) * u / 2;
        const double b = left * u, w = right * u;
        const FittingFrame f{origin, h, 1.0};
        const Point3d V = f.at(L - o, t), OL = f.at(L, t - o), OR = f.at(L, -v / 2);
        const Point3d Y = f.at(L - o, -t);
        if (plane) {
            // The lines go once round the piece, each starting where the one before ended; from
            // and to carry the joint past a branch that is absent.
            Point3d K1, K2, K3, R, from = f.at(0, t);
            if (b > 0) {
                K1 = f.at(p - b / 2, t);
                e.outline(dc.Line(from, K1));
                const Point3d k1 = f.at(p - b / 2, t + k), k2 = f.at(p + b / 2, t + k);
                e.outline(dc.Line(K1, k1));
                if (inserted) {
                    drawing.lastPoint = f.at(p, t + k);
                    drawing.heading = h + kTeeQuarter;
                }
                e.recordLine(kRoundTee, true, 0.0, left, k1, k2);
                K2 = f.at(p + b / 2, t);
                e.outline(dc.Line(k2, K2));
                from = K2;
            }
            e.outline(dc.Line(from, V));
            // With equal diameters V and OL coincide, as do OR and Y, and the line would have no
            // length.
            if (o != 0.0)
                e.outline(dc.Line(V, OL));
            e.recordLine(kRoundTee, true, 0.0, small, OL, OR);
            if (o != 0.0)
                e.outline(dc.Line(OR, Y));
            Point3d to = Y;
            if (w > 0) {
                R = f.at(p + w / 2, -t);
                e.outline(dc.Line(Y, R));
                const Point3d r1 = f.at(p + w / 2, -t - k), r2 = f.at(p - w / 2, -t - k);
                e.outline(dc.Line(R, r1));
                e.recordLine(kRoundTee, true, 0.0, right, r1, r2);
                K3 = f.at(p - w / 2, -t);
                e.outline(dc.Line(r2, K3));
                to = K3;
            }
            e.outline(dc.Line(to, f.at(0, -t)));
            e.recordLine(kRoundTee, true, 0.0, big, f.at(0, -t), f.at(0, t));
            e.hatch();
            // The saddle each branch cuts into the main duct.
            style.select(axisColour, nullptr, axisLineweight);
            if (o != 0.0)
                dc.Line(V, Y);
            Point3d B1, B2;
            if (b > 0) {
                // With t = 200 and b = 240 the depth is 40, so the tip lies 160 from the main
                // axis. Two lines from the branch's edges to this tip stand for the saddle.
                B1 = f.at(p, t - teePenetration(t, b));
                dc.Line(K1, B1);
                dc.Line(B1, K2);
            }
            if (w > 0) {
                B2 = f.at(p, -t + teePenetration(t, w));
                dc.Line(K3, B2);
                dc.Line(B2, R);
            }
            style.linetype(axisLinetype);
            dc.Line(f.at(0, 0), f.at(L, 0));
            if (b > 0)
                dc.Line(B1, f.at(p, t + k));
            if (w > 0)
                dc.Line(B2, f.at(p, -t - k));
            style.restore();
        } else {
            e.outline(dc.Line(f.at(0, t), V));
            if (o != 0.0)
                e.outline(dc.Line(V, OL));
            e.recordLine(kRoundTee, true, 0.0, small, OL, OR);
            if (o != 0.0)
                e.outline(dc.Line(OR, Y));
            e.outline(dc.Line(Y, f.at(0, -t)));
            e.recordLine(kRoundTee, true, 0.0, big, f.at(0, -t), f.at(0, t));
            e.hatch();
            const Point3d C = f.at(p, 0);
            // Only one branch shows in this view; the left one wins when both have a size.
            const double m = b > 0 ? b / 2 : w / 2;
            // Circle takes just a radius, so its centre has to be set beforehand.
            dc.m_point = C;
            if (orientation == kOrientUp) {
                dc.Circle(m);
                e.insertBlock("Duct\\Mond", C, h, 2 * m, 2 * m);
            } else {
                style.select(hiddenColour, &hiddenLinetype, hiddenLineweight);
                dc.Circle(m);
                style.restore();
            }
            style.select(axisColour, nullptr, axisLineweight);
            if (o != 0.0)
                dc.Line(V, Y);
            style.linetype(axisLinetype);
            dc.Line(f.at(p, 1.2 * m), f.at(p, -1.2 * m));
            dc.Line(f.at(0, 0), f.at(L, 0));
            style.restore();
        }
        dc.Empty();
        e.group(group);
        // outletCentre was worked out before the ends could change places, so it is the far end
        // even when drawing began there.
        if (!inserted) {
            drawing.lastPoint = outletCentre;
            drawing.heading = runHeading;
        }
        return group;
    }

    const double w1 = width1 * u, w2 = width2 * u, wb = branchWidth * u, lead = leadBranch * u;
    if (plane) {
        // A right-hand piece is the left-hand one mirrored by the frame, so the points below serve
        // both.
        const double side = orientation == kOrientLeft ? 1.0 : -1.0;
        const FittingFrame f{origin, h, side};
        // With widths 500 and 400 and k = 100, the option gives j = 0 and an outlet from 150 to
        // -250, level with the inlet's far side. Without it j is 100 and the outlet runs from 250
        // to -150, level on the branch side.
        const double j = teeOption ? w2 + k - w1 : k;
        const Point3d IL = f.at(0, w1 / 2), P1 = f.at(p, w1 / 2), K = f.at(p, w1 / 2 + j);
        e.outline(dc.Line(IL, P1));
        e.outline(dc.Line(P1, K));
        if (inserted) {
            drawing.lastPoint = f.at(p + wb / 2, w1 / 2 + j);
            drawing.heading = h + side * kTeeQuarter;
        }
        const Point3d KB = f.at(p + wb, w1 / 2 + j);
        const ObjectId branchLine = e.recordLine(kTee, false, height1, branchWidth, K, KB);
        const Point3d KB2 = f.at(p + wb, w1 / 2 + j - k);
        e.outline(dc.Line(KB, KB2));
        const Point3d OL = f.at(L, w1 / 2 + j - k), OR = f.at(L, w1 / 2 + j - k - w2);
        e.outline(dc.Line(KB2, OL));
        const ObjectId outletLine =
            e.recordLine(kTee, false, side > 0 ? height1 : height2, width2, OL, OR);
        const Point3d IR = f.at(0, -w1 / 2);
        if (teeOption) {
            e.outline(dc.Line(OR, IR));
        } else {
            // The slanted side that takes the main duct from its inlet to its outlet width.
            const Point3d a = f.at(L - lead, w1 / 2 + j - k - w2), c = f.at(lead, -w1 / 2);
            e.outline(dc.Line(OR, a));
            e.outline(dc.Line(a, c));
            e.outline(dc.Line(c, IR));
        }
        const ObjectId inletLine = e.recordLine(kTee, false, height1, width1, IR, IL);
        // Mirroring reverses the way round the piece. Swapping the ends makes each opening line
        // run from left to right again, seen looking out of the piece.
        if (side < 0) {
            AcDbDrawContext::SwapLineEndpoints(branchLine);
            AcDbDrawContext::SwapLineEndpoints(outletLine);
            AcDbDrawContext::SwapLineEndpoints(inletLine);
        }
        e.hatch();
        // The outlet is off the inlet's axis when the widths differ, by 50 in the example, so the
        // run goes on from this middle and not from outletCentre.
        const Point3d outCentre = Kanal2d::internal::middleOf(OL, OR);
        e.flange(f.at(0, 0), h, width1);
        e.flange(outCentre, h, width2);
        if (flangeWidth > 0.0) {
            const double fw = flangeWidth * u;
            dc.Line(f.at(p - fw, w1 / 2 + j), f.at(p + wb + fw, w1 / 2 + j));
        }
        e.labelOpening(f.at(0, 0), h - kTeeQuarter, width1, height1);
        e.labelOpening(outCentre, h - kTeeQuarter, width2, height1);
        // Entered through the branch, this opening is where the run comes from, and it gets no
        // label.
        if (!counter)
            e.labelOpening(f.at(p + wb / 2, w1 / 2 + j), h, branchWidth, height1);
        e.group(group);
        if (!inserted) {
            drawing.lastPoint = outCentre;
            drawing.heading = runHeading;
        }
        return group;
    }

    // Up or down: the piece in plan with its height across and the branch opening on top.
    const double hh = height1 * u;
    const FittingFrame f{origin, h, 1.0};
    const Point3d IL = f.at(0, hh / 2), OL = f.at(L, hh / 2), OR = f.at(L, -hh / 2);
    const Point3d IR = f.at(0, -hh / 2);
    e.outline(dc.Line(IL, OL));
    e.recordLine(kTee, false, width1, height1, OL, OR);
    e.outline(dc.Line(OR, IR));
    e.recordLine(kTee, false, width1, height1, IR, IL);
    e.hatch();
    const bool up = orientation == kOrientUp;
    if (!up)
        style.select(hiddenColour, &hiddenLinetype, hiddenLineweight);
    const Point3d P1 = f.at(p, hh / 2), Q1 = f.at(p, -hh / 2);
    const Point3d P2 = f.at(p + wb, hh / 2), Q2 = f.at(p + wb, -hh / 2);
    dc.Line(P1, Q1);
    dc.Line(P2, Q2);
    // Three quarters along the opening and a quarter of the height in from its left side. For an
    // opening of 400 by 300 that is p + 300 and 75 from the axis. Upwards it is the shared corner
    // of two filled triangles, downwards the knee of a hidden line.
    const Point3d T = f.at(p + wb - wb / 4, hh / 2 - hh / 4);
    if (up) {
        e.solid(P1, P2, T);
        e.solid(P2, Q2, T);
    } else {
        dc.Line(P1, T);
        dc.Line(T, Q2);
    }
    style.restore();
    e.flange(f.at(0, 0), h, height1);
    e.flange(f.at(L, 0), h, height1);
    e.labelOpening(f.at(p + wb / 2, 0), h - kTeeQuarter, height1, branchWidth);
    e.group(group);
    // The branch leaves the plane of the plan, so there is no point or heading in it to go on
    // from.
    if (inserted) {
        drawing.finishRun();
    } else {
        drawing.lastPoint = f.at(L, 0);
        drawing.heading = runHeading;
    }
    return group;
}

} // namespace Kanal2d
