/*
 * Works on solids stored in the drawing and on curves, regions and surfaces held in memory.
 * Operations on ids read the stored solid into a Solid3d, change that copy, write it back under
 * the same id and erase the solids it absorbed. Curves go another way: they are sampled into
 * points, the points become a region, and the region yields an axis or a surface. Wall measuring
 * takes two steps, computeWallFrame first and then measureSolid or measureExtents with the
 * `toFrame` it filled. No state is kept between calls; results come back through reference
 * arguments and a return value that has to be checked.
 */
#include "housedesk/ifc/IfcGeometryOps.h"

#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Curve3d.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <cmath>

namespace housedesk::ifc {

namespace {

using host::db::ObjectPtr;
using host::db::OpenMode;

// An id that does not open for writing is passed over silently, so failure paths can call this
// without checking first.
void geometryOpsErase(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
    if (entity)
        entity->erase();
}

// Fewer than two points give 0, because the loop starts at the second point.
double geometryOpsPolylineLength(const std::vector<Point3d>& points)
{
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += points[i - 1].distanceTo(points[i]);
    return length;
}

// The point at a fraction of a polyline's length.
Point3d geometryOpsAlongPoints(const std::vector<Point3d>& points, double fraction)
{
    // Walks the pieces, using up the wanted length. For (0,0), (3,0), (3,4) and fraction 0.5 the
    // total is 7 and `left` 3.5; the first piece takes 3, and 0.5 of the next 4 gives (3, 0.5).
    // The list must not be empty.
    const double total = geometryOpsPolylineLength(points);
    double left = fraction * total;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double piece = points[i - 1].distanceTo(points[i]);
        // The test on `piece` keeps repeated points from causing a division by zero.
        if (left <= piece && piece > 0)
            return points[i - 1] + (points[i] - points[i - 1]) * (left / piece);
        left -= piece;
    }
    // Reached when rounding leaves a little length over at fraction 1, or when all points
    // coincide.
    return points.back();
}

// The point at a fraction of a bounded curve's length; false for a line without ends.
bool geometryOpsPointAt(const Curve3d& curve, double fraction, Point3d& point)
{
    switch (curve.kind()) {
    case Curve3d::Kind::kLine:
        return false;
    case Curve3d::Kind::kCircArc: {
        const auto& arc = static_cast<const host::geom::CircArcCurve3d&>(curve).arc();
        // Equal steps of angle are equal steps of length on a circular arc, so no length is needed
        // here.
        point = arc.evalPoint(arc.startAng() + fraction * arc.sweep());
        return true;
    }
    case Curve3d::Kind::kPolyline: {
        const auto& points = static_cast<const Polyline3d&>(curve).points();
        if (points.empty())
            return false;
        point = geometryOpsAlongPoints(points, fraction);
        return true;
    }
    case Curve3d::Kind::kComposite: {
        const auto& parts = static_cast<const host::geom::CompositeCurve3d&>(curve).curves();
        double total = 0;
        for (const auto& part : parts) {
            // A part without ends has length −1, and then no fraction of the whole chain can be
            // defined.
            const double l = curveLength(part.get());
            if (l < 0)
                return false;
            total += l;
        }
        double left = fraction * total;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const double l = curveLength(parts[i].get());
            // With parts of 10 and 30 and fraction 0.5, `left` is 20; the first part takes 10 and
            // the second is asked for 10/30 of itself. The last part accepts whatever remains, so
            // a rounding excess is clamped to its end instead of finding no part. Parts of zero
            // length are stepped over unless they come last.
            if ((left <= l && l > 0) || i + 1 == parts.size())
                return geometryOpsPointAt(*parts[i], l > 0 ? std::min(1.0, left / l) : 1.0, point);
            left -= l;
        }
        // Only a chain with no parts gets here.
        return false;
    }
    }
    return false;
}

// Spaces `count` points evenly from start to end, both included: 3 gives the fractions 0, 0.5 and
// 1. `count` must be at least 2, as the step divides by count − 1. The points are gathered apart,
// so a failure halfway adds nothing to the caller's list.
bool geometryOpsSample(const Curve3d& curve, int count, std::vector<Point3d>& points)
{
    std::vector<Point3d> made;
    for (int i = 0; i < count; ++i) {
        Point3d p;
        if (!geometryOpsPointAt(curve, static_cast<double>(i) / (count - 1), p))
            return false;
        made.push_back(p);
    }
    points.insert(points.end(), made.begin(), made.end());
    return !made.empty();
}

// Measures from extents already in the frame: the axis goes back into the world.
bool geometryOpsMeasureFrameBox(const Point3d& lo, const Point3d& hi, const Matrix3d& toFrame,
                                double& length, double& width, double& height,
                                std::unique_ptr<Curve3d>& axis)
{
    length = std::fabs(hi.x - lo.x);
    width = std::fabs(hi.y - lo.y);
    height = std::fabs(hi.z - lo.z);
    // A box 4000 long, 300 wide and 2500 high with its corner at the origin gets the axis
    // (0,150,0) to (4000,150,0). From a width of 1000 on, `axis` is left as the caller passed it,
    // so it may still be null after a successful measure.
    if (width < 1000) {
        const double y = std::min(lo.y, hi.y) + width / 2;
        const double z = std::min(lo.z, hi.z);
        auto line = std::make_unique<Polyline3d>(std::vector<Point3d>{
            Point3d(std::min(lo.x, hi.x), y, z), Point3d(std::max(lo.x, hi.x), y, z)});
        // The line was built in frame coordinates; without an inverse it cannot go back to the
        // world and no axis is handed out.
        const std::optional<Matrix3d> back = toFrame.inverse();
        if (back)
            line->transformBy(*back);
        axis = std::move(line);
    }
    return length != 0 && width != 0 && height != 0;
}

// Meant for horizontal vectors: either component being practically zero means the vector runs
// along the other axis.
bool geometryOpsIsAlongWorldAxis(const Vector3d& v)
{
    return std::fabs(v.x) <= 1e-9 || std::fabs(v.y) <= 1e-9;
}

// The longest horizontal side of the solid's outline at half its height, for a wall standing
// on no axis of the world.
bool geometryOpsFootprintDirection(const modeler::Solid3d& solid, const Extents3d& ext,
                                   Vector3d& direction)
{
    const double z = (ext.minPoint().z + ext.maxPoint().z) / 2;
    std::vector<std::vector<Point3d>> loops;
    if (!solid.section(Plane(Point3d(0, 0, z), Vector3d::kZAxis), loops))
        return false;
    double longest = 0;
    for (const auto& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
            // The remainder joins the last point to the first, so the closing side is measured
            // too.
            const Vector3d side = loop[(i + 1) % loop.size()] - loop[i];
            // The tolerance lets the first of equally long sides win; otherwise rounding could
            // choose between the two long sides of a wall.
            if (side.length() > longest + 1e-5) {
                longest = side.length();
                direction = side;
            }
        }
    if (longest <= 0)
        return false;
    direction.z = 0;
    direction = direction.normal();
    // A side may run either way round the loop, so the sign is settled here: (−0.6, 0.8) becomes
    // (0.6, −0.8).
    if (direction.x < 0)
        direction = -direction;
    return true;
}

} // namespace

ObjectId uniteSolids(const std::vector<ObjectId>& solids)
{
    if (solids.empty())
        return {};
    modeler::Solid3d first;
    if (!modeler::readSolid(solids.front(), first))
        return {};
    // All in one operation first (a curtain wall may have hundreds of parts); when that fails, one
    // by one, so that a part that does not unite is left as it was.
    std::vector<modeler::Solid3d> others;
    // Kept in step with `others`, so that only solids that were really read, and hence united, are
    // erased.
    std::vector<ObjectId> otherIds;
    for (std::size_t i = 1; i < solids.size(); ++i) {
        modeler::Solid3d other;
        if (modeler::readSolid(solids[i], other)) {
            others.push_back(std::move(other));
            otherIds.push_back(solids[i]);
        }
    }
    // Addresses are taken only once `others` is complete, since a growing vector moves its
    // elements.
    std::vector<const modeler::Solid3d*> pointers;
    for (const auto& other : others)
        pointers.push_back(&other);
    if (!others.empty() && first.uniteAll(pointers)) {
        // Written before the parts are erased: if the write fails, the other solids are still in
        // the drawing.
        if (!modeler::writeSolid(solids.front(), first).ok())
            return {};
        for (ObjectId id : otherIds)
            geometryOpsErase(id);
        return solids.front();
    }
    // Also the way for a single solid or when no other could be read; then nothing has changed,
    // nothing is written and the first id is returned.
    bool changed = false;
    for (std::size_t i = 1; i < solids.size(); ++i) {
        modeler::Solid3d other;
        if (!modeler::readSolid(solids[i], other))
            continue;
        if (first.booleanOper(modeler::Solid3d::BoolOp::kUnite, other)) {
            geometryOpsErase(solids[i]);
            changed = true;
        }
    }
    if (changed && !modeler::writeSolid(solids.front(), first).ok())
        return {};
    return solids.front();
}

ObjectId booleanByOperator(std::string_view ifcOperator, ObjectId a, ObjectId b)
{
    modeler::Solid3d::BoolOp op = modeler::Solid3d::BoolOp::kUnite;
    bool known = true;
    // The operator is compared with its enclosing dots and in capitals, so "UNION" without dots
    // counts as unknown.
    if (ifcOperator == ".DIFFERENCE.")
        op = modeler::Solid3d::BoolOp::kSubtract;
    else if (ifcOperator == ".UNION.")
        op = modeler::Solid3d::BoolOp::kUnite;
    else if (ifcOperator == ".INTERSECTION.")
        op = modeler::Solid3d::BoolOp::kIntersect;
    else
        known = false;
    modeler::Solid3d solidA;
    modeler::Solid3d solidB;
    // The order matters: each step runs only if the one before succeeded, so `a` is written only
    // after a successful operation.
    if (!known || !modeler::readSolid(a, solidA) || !modeler::readSolid(b, solidB) ||
        !solidA.booleanOper(op, solidB) || !modeler::writeSolid(a, solidA).ok()) {
        geometryOpsErase(a);
        geometryOpsErase(b);
        return {};
    }
    {
        // The inner block closes `a` again before `b` is erased.
        ObjectPtr<host::db::Entity> entity(a, OpenMode::ForWrite);
        if (entity)
            entity->setColorIndex(1);
    }
    geometryOpsErase(b);
    return a;
}

bool sliceSolid(const Plane& plane, bool keepPositive, modeler::Solid3d& solid)
{
    if (keepPositive)
        return solid.slice(plane, nullptr);
    // Sliced on a copy, because slicing leaves the positive half in the solid it is called on and
    // the caller's solid must survive a failure.
    modeler::Solid3d kept = solid;
    modeler::Solid3d other;
    if (!kept.slice(plane, &other) || other.isNull())
        return false;
    solid = std::move(other);
    return true;
}

bool extrudeAndSlice(const modeler::Region& profile, const Plane& plane, bool takeOtherHalf,
                     modeler::Solid3d& solid)
{
    // The extrusion runs along world Z whatever plane the profile lies in.
    if (!solid.extrude(profile, Vector3d(0, 0, 50000)))
        return false;
    modeler::Solid3d other;
    if (!solid.slice(plane, &other))
        return false;
    // With nothing behind the plane the solid keeps its front half, and the call still succeeds.
    if (takeOtherHalf && !other.isNull())
        solid = std::move(other);
    return true;
}

bool extrudeRegion(double depth, const Vector3d& direction, const modeler::Region& region,
                   modeler::Solid3d& solid)
{
    // `direction` is not normalised: a vector of length 2 with depth 100 extrudes 200.
    if (solid.extrude(region, direction * depth))
        return true;
    solid = modeler::Solid3d();
    return false;
}

bool rectangleRegion(const Matrix3d& matrix, double xDim, double yDim,
                     std::unique_ptr<modeler::Region>& region, std::unique_ptr<Polyline3d>& xLine,
                     std::unique_ptr<Polyline3d>& yLine)
{
    Point3d o;
    Vector3d x, y, z;
    matrix.getCoordSystem(o, x, y, z);
    const Vector3d hx = x * (xDim / 2);
    const Vector3d hy = y * (yDim / 2);
    // The centre lines are set before the region is tried, so they are filled even when the call
    // returns false.
    xLine = std::make_unique<Polyline3d>(std::vector<Point3d>{o - hx, o + hx});
    yLine = std::make_unique<Polyline3d>(std::vector<Point3d>{o - hy, o + hy});
    std::vector<Point3d> outline;
    // The outline starts in the middle of the side at +X and goes round from there. For 4 × 2
    // about the origin it is (2,0), (2,1), (−2,1), (−2,−1), (2,−1), and the closing side leads
    // back to (2,0).
    outline.push_back(o + hx);
    outline.push_back(outline.back() + hy);
    outline.push_back(outline.back() - x * xDim);
    outline.push_back(outline.back() - y * yDim);
    outline.push_back(outline.back() + x * xDim);
    return regionFromPoints(outline, region);
}

// `region` is replaced only on success; with fewer than three points, or loops that make no
// region, it keeps its former content.
bool regionFromPoints(const std::vector<Point3d>& points, std::unique_ptr<modeler::Region>& region)
{
    if (points.size() < 3)
        return false;
    std::unique_ptr<modeler::Region> made = modeler::Region::fromLoops(points);
    if (!made)
        return false;
    region = std::move(made);
    return true;
}

// For a 4000 × 300 rectangle from the origin, the longest side is (0,0) to (4000,0). The parallel
// side farthest from its start gives the width (0,0) to (0,300), and half of that shift gives the
// axis (0,150) to (4000,150).
bool axisOfRegion(const modeler::Region& region, LineSeg3d& axis, LineSeg3d& width)
{
    const std::vector<Point3d>& points = region.stretchPoints();
    std::vector<LineSeg3d> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        segments.emplace_back(points[i], points[i + 1]);
    // Adds the closing side unless the list already repeats its first point, which would make a
    // side of zero length.
    if (points.size() > 1 && !points.front().isEqualTo(points.back()))
        segments.emplace_back(points.back(), points.front());
    if (segments.empty())
        return false;
    std::size_t longest = 0;
    for (std::size_t i = 1; i < segments.size(); ++i)
        if (segments[i].length() > segments[longest].length() + 1e-5)
            longest = i;
    const LineSeg3d candidate = segments[longest];
    const Point3d start = candidate.startPoint();
    const Vector3d along = candidate.endPoint() - start;
    // Starts below zero so that the longest side itself, at distance 0, counts; a region with no
    // other parallel side then gets a width of zero length.
    double farthest = -1;
    for (const LineSeg3d& s : segments) {
        if (!(s.endPoint() - s.startPoint()).isParallelTo(along))
            continue;
        // The foot is sought on the whole line through the side, so a shorter or offset opposite
        // side still gives the perpendicular distance.
        const Point3d foot = host::geom::Line3d(s.startPoint(), s.endPoint()).closestPointTo(start);
        if (foot.distanceTo(start) > farthest) {
            farthest = foot.distanceTo(start);
            width.set(start, foot);
        }
    }
    if (farthest < 0)
        return false;
    const double w = width.length();
    // The zero vector avoids dividing by a zero width; the axis then falls on the longest side
    // itself.
    const Vector3d d = w > 0 ? (width.endPoint() - width.startPoint()) / w : Vector3d(0, 0, 0);
    auto meets = [&](const Vector3d& shift) {
        const host::geom::Line3d moved(start + shift, along);
        return w == 0 || width.intersectWith(moved).has_value();
    };
    // Takes the half shift whose line crosses the width segment, trying the direction from start
    // to foot first.
    for (const double side : {0.5, -0.5}) {
        if (meets(d * (w * side))) {
            axis.set(start + d * (w * side), candidate.endPoint() + d * (w * side));
            return true;
        }
    }
    // On failure the unshifted side is still handed out, so `axis` is filled although the result
    // is false.
    axis = candidate;
    return false;
}

bool regionAndAxisFromCurve(const Curve3d& curve, std::unique_ptr<modeler::Region>& region,
                            LineSeg3d& axis, LineSeg3d& width)
{
    std::vector<Point3d> points;
    // Each step needs the result of the one before. `region` may already be set when the axis
    // fails and the result is false.
    return curveSamplePoints(curve, points) && regionFromPoints(points, region) &&
           axisOfRegion(*region, axis, width);
}

// The outline consists of straight sides between the sample points, so curved parts enter as
// chords.
bool surfaceFromCurve(const Curve3d& curve, std::unique_ptr<modeler::Surface>& surface)
{
    std::vector<Point3d> points;
    std::unique_ptr<modeler::Region> region;
    if (!curveSamplePoints(curve, points) || !regionFromPoints(points, region))
        return false;
    surface = modeler::Surface::fromRegion(*region);
    return surface != nullptr;
}

bool uniteSurfaces(const std::vector<const modeler::Surface*>& surfaces,
                   std::unique_ptr<modeler::Surface>& united)
{
    if (surfaces.empty() || !surfaces.front())
        return false;
    // Unites into a copy: the input surfaces stay as they are, and `united` is set only when every
    // one has joined. A single null or failing surface fails the whole call.
    auto current = std::make_unique<modeler::Surface>(*surfaces.front());
    for (std::size_t i = 1; i < surfaces.size(); ++i)
        if (!surfaces[i] || !current->unite(*surfaces[i]))
            return false;
    united = std::move(current);
    return true;
}

bool solidFromSurfaces(const std::vector<const modeler::Surface*>& surfaces,
                       modeler::Solid3d& solid)
{
    std::unique_ptr<modeler::Surface> united;
    return uniteSurfaces(surfaces, united) && modeler::Solid3d::createFrom(*united, solid);
}

// Without an axis curve the Part's rule (the world box, its longer side as X) serves walls that
// stand along the world axes; a wall turned against them gets X along the longest side of its
// outline, so that it is measured along itself rather than across its world box.
bool computeWallFrame(ObjectId solid, const Curve3d* axis, Matrix3d& placement, Matrix3d& toFrame)
{
    Point3d s, e;
    // A closed curve, whose ends coincide, gives no direction and is treated like a missing axis.
    // When the axis is used, `placement` is not touched.
    if (axis && axis->startPoint(s) && axis->endPoint(e) && !s.isEqualTo(e)) {
        const Vector3d x = (e - s).normal();
        const Vector3d y = Vector3d::kZAxis.crossProduct(x);
        toFrame.setToAlignCoordSys(s, x, y, Vector3d::kZAxis, Point3d::kOrigin, Vector3d::kXAxis,
                                   Vector3d::kYAxis, Vector3d::kZAxis);
        return true;
    }
    // Without a solid `placement` is an input: it must already hold the element's frame, from
    // which `toFrame` is built.
    if (solid.isNull()) {
        Point3d o;
        Vector3d x, y, z;
        placement.getCoordSystem(o, x, y, z);
        toFrame.setToAlignCoordSys(o, x, y, z, Point3d::kOrigin, Vector3d::kXAxis, Vector3d::kYAxis,
                                   Vector3d::kZAxis);
        return false;
    }
    modeler::Solid3d body;
    Extents3d ext;
    // False here looks the same as a frame taken from the solid, but both matrices keep their
    // former values.
    if (!modeler::readSolid(solid, body) || !body.getExtents(ext))
        return false;
    Vector3d along;
    if (geometryOpsFootprintDirection(body, ext, along) && !geometryOpsIsAlongWorldAxis(along)) {
        const Vector3d y = Vector3d::kZAxis.crossProduct(along);
        Matrix3d into;
        // A pure turn about the world origin, used only to find the solid's lowest corner along
        // its own directions.
        into.setToAlignCoordSys(Point3d::kOrigin, along, y, Vector3d::kZAxis, Point3d::kOrigin,
                                Vector3d::kXAxis, Vector3d::kYAxis, Vector3d::kZAxis);
        modeler::Solid3d turned = body;
        Extents3d inFrame;
        if (turned.transformBy(into) && turned.getExtents(inFrame)) {
            const Point3d& f = inFrame.minPoint();
            // Brings that corner back to the world by adding up its components along the axes.
            // With `along` (0.6, 0.8), y (−0.8, 0.6) and corner (10, 5, 0) the point is (2, 11,
            // 0). With this origin the whole solid has coordinates from 0 upwards in the frame.
            const Point3d m = Point3d::kOrigin + along * f.x + y * f.y + Vector3d::kZAxis * f.z;
            placement.setCoordSystem(m, along, y, Vector3d::kZAxis);
            toFrame.setToAlignCoordSys(m, along, y, Vector3d::kZAxis, Point3d::kOrigin,
                                       Vector3d::kXAxis, Vector3d::kYAxis, Vector3d::kZAxis);
            return false;
        }
    }
    // Serves walls along the world axes, and also turned ones whose section or transformation
    // failed.
    const Point3d m = ext.minPoint();
    Vector3d u(ext.maxPoint().x - m.x, 0, 0);
    Vector3d v(0, ext.maxPoint().y - m.y, 0);
    // A box 300 by 4000 gets world Y as its X axis and world X as its Y axis, so length is
    // measured along the longer side. Equal sides keep world X.
    if (v.length() > u.length())
        std::swap(u, v);
    const Vector3d x = u.normal();
    const Vector3d y = v.normal();
    placement.setCoordSystem(m, x, y, Vector3d::kZAxis);
    toFrame.setToAlignCoordSys(m, x, y, Vector3d::kZAxis, Point3d::kOrigin, Vector3d::kXAxis,
                               Vector3d::kYAxis, Vector3d::kZAxis);
    return false;
}

bool measureSolid(ObjectId solid, const Matrix3d& toFrame, double& length, double& width,
                  double& height, std::unique_ptr<Curve3d>& axis)
{
    modeler::Solid3d body;
    if (solid.isNull() || !modeler::readSolid(solid, body))
        return false;
    // The solid itself is taken into the frame: its world box turned would measure a wall that
    // stands against the world axes across its corners.
    Extents3d inFrame;
    // `body` is a copy read from the drawing, so transforming it does not move the stored solid.
    if (!body.transformBy(toFrame) || !body.getExtents(inFrame))
        return false;
    return geometryOpsMeasureFrameBox(inFrame.minPoint(), inFrame.maxPoint(), toFrame, length,
                                      width, height, axis);
}

bool measureExtents(const Extents3d& extents, const Matrix3d& toFrame, double& length,
                    double& width, double& height, std::unique_ptr<Curve3d>& axis)
{
    // Only the box is known here, so a frame turned against the world measures the box around its
    // turned corners: a 100 × 100 base turned by 45° comes out about 141 wide. measureSolid gives
    // the tighter result when the solid is at hand.
    Extents3d inFrame = extents;
    inFrame.transformBy(toFrame);
    if (inFrame.isEmpty())
        return false;
    return geometryOpsMeasureFrameBox(inFrame.minPoint(), inFrame.maxPoint(), toFrame, length,
                                      width, height, axis);
}

Matrix3d alignMatrix(const Matrix3d& from, const Matrix3d& to)
{
    Point3d o1, o2;
    Vector3d x1, y1, z1, x2, y2, z2;
    from.getCoordSystem(o1, x1, y1, z1);
    to.getCoordSystem(o2, x2, y2, z2);
    Matrix3d m;
    m.setToAlignCoordSys(o1, x1, y1, z1, o2, x2, y2, z2);
    return m;
}

Point3d matrixOrigin(const Matrix3d& matrix)
{
    // The translation part is where the matrix takes the world origin.
    return Point3d::kOrigin + matrix.translationPart();
}

bool curveSamplePoints(const Curve3d& curve, std::vector<Point3d>& points)
{
    points.clear();
    return appendCurvePoints(curve, points);
}

bool appendCurvePoints(const Curve3d& curve, std::vector<Point3d>& points)
{
    switch (curve.kind()) {
    case Curve3d::Kind::kPolyline: {
        const auto& vertices = static_cast<const Polyline3d&>(curve).points();
        points.insert(points.end(), vertices.begin(), vertices.end());
        return !vertices.empty();
    }
    case Curve3d::Kind::kCircArc:
        return geometryOpsSample(curve, 3, points);
    case Curve3d::Kind::kComposite:
        // The 20 points are spaced by length over the whole chain, at steps of 1/19, so a joint
        // between two parts is hit only when it falls on a step.
        return geometryOpsSample(curve, 20, points);
    case Curve3d::Kind::kLine:
        return false;
    }
    return false;
}

// Negative means "no length", while 0 is a valid one, so callers test for less than 0. One part
// without ends makes the whole chain −1.
double curveLength(const Curve3d* curve)
{
    if (!curve)
        return -1;
    switch (curve->kind()) {
    case Curve3d::Kind::kLine:
        return -1;
    case Curve3d::Kind::kCircArc:
        return static_cast<const host::geom::CircArcCurve3d*>(curve)->arc().length();
    case Curve3d::Kind::kPolyline:
        return geometryOpsPolylineLength(static_cast<const Polyline3d*>(curve)->points());
    case Curve3d::Kind::kComposite: {
        double total = 0;
        for (const auto& part : static_cast<const host::geom::CompositeCurve3d*>(curve)->curves()) {
            const double l = curveLength(part.get());
            if (l < 0)
                return -1;
            total += l;
        }
        return total;
    }
    }
    return -1;
}

Point3d farthestPoint(const std::vector<Point3d>& points, const Point3d& reference)
{
    Point3d best = reference;
    // Starting at −1 lets even a point lying on the reference be accepted.
    double distance = -1;
    for (const Point3d& p : points)
        if (p.distanceTo(reference) >= distance) {
            distance = p.distanceTo(reference);
            best = p;
        }
    return best;
}

Point3d nearestPoint(const std::vector<Point3d>& points, const Point3d& reference)
{
    Point3d best = reference;
    double distance = std::numeric_limits<double>::max();
    for (const Point3d& p : points)
        if (p.distanceTo(reference) <= distance) {
            distance = p.distanceTo(reference);
            best = p;
        }
    return best;
}

double signedDistanceToPlane(const Curve3d& curve, const Plane& plane)
{
    std::vector<Point3d> points;
    // The result can be ignored: a curve that gives no points leaves the list empty, and the
    // function returns 0 as for a curve lying in the plane.
    curveSamplePoints(curve, points);
    for (const Point3d& p : points) {
        const double d = plane.signedDistanceTo(p);
        // Points within the tolerance count as lying in the plane, so a curve starting on it takes
        // its sign from the first point that clearly leaves it.
        if (std::fabs(d) > 1e-10)
            return d;
    }
    return 0;
}

} // namespace housedesk::ifc
