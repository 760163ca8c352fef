// Points, directions, vectors, axis placements, placement chains, transformation operators,
// planes and mapped items of an IFC file as host geometry.
#include "housedesk/ifc/IfcReaderTypes.h"
#include "housedesk/ifc/IfcStepReader.h"

#include <cmath>

namespace housedesk::ifc {

using host::geom::CircArc3d;
using host::geom::Curve3d;
using host::geom::Matrix3d;
using host::geom::Plane;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

namespace {

// The match is on the whole type name, so a subtype with a longer name does not pass for its base
// type.
bool ifcGeomTypeIs(std::string_view text, std::string_view type)
{
    return getTypeOfText(text) == type;
}

constexpr double kIfcGeomTwoPi = 2.0 * M_PI;

// Unit length, or zero for a vector too short (or too large) to give a direction.
Vector3d ifcGeomUnit(const Vector3d& v)
{
    // An overflowing length is infinite and a NaN component gives NaN; both fail isfinite, so
    // callers only have to test for the zero vector and never divide by a bad length.
    const double length = v.length();
    if (!std::isfinite(length) || length <= 1e-12)
        return {};
    return v / length;
}

// A "$" direction keeps the default; one that does not read gives it back as well, so that a
// placement always has usable axes.
void ifcGeomOptionalDirection(const IfcStepReader& reader, const std::string& ref,
                              Vector3d& direction)
{
    if (ref == "$")
        return;
    // The read goes into a copy, so the default in the caller's variable survives a failed read.
    Vector3d read = direction;
    if (reader.readDirection(ref, read))
        direction = read;
}

} // namespace

// Builds a right-handed unit frame from two directions that need be neither unit nor
// perpendicular. Z is kept and X gives way: its part along Z is taken off before it is normalised.
// With axis (0,0,2) and refDirection (1,0,1), Z is (0,0,1), X is (1,0,1) - (0,0,1) = (1,0,0), and
// Y is (0,1,0).
void ifcOrthonormalAxes(const Vector3d& axis, const Vector3d& refDirection, Vector3d& x,
                        Vector3d& y, Vector3d& z)
{
    z = ifcGeomUnit(axis);
    if (z.isZeroLength())
        z = Vector3d::kZAxis;
    const auto projectedOffZ = [&z](const Vector3d& v) {
        return ifcGeomUnit(v - z * v.dotProduct(z));
    };
    x = projectedOffZ(refDirection);
    // Nothing is left of a reference direction that is zero or parallel to Z. World X stands in
    // for it, and where Z itself lies along world X, world Z does, which is then perpendicular. So
    // axis (1,0,0) with refDirection (1,0,0) gives X = (0,0,1) and Y = (0,-1,0).
    if (x.isZeroLength())
        x = projectedOffZ(Vector3d::kXAxis);
    if (x.isZeroLength())
        x = projectedOffZ(Vector3d::kZAxis);
    // Z and X are unit vectors at right angles here, so the product has unit length without
    // normalising.
    y = z.crossProduct(x);
}

// Angle in radians from x towards y, between -pi and pi as atan2 gives it. The two axes must be
// perpendicular and of equal length, or the angle is distorted; an offset of the point out of
// their plane drops out. Centre (1,1,0) and point (1,3,0) with the world axes give atan2(2, 0), a
// quarter turn.
double ifcAngleInFrame(const Point3d& centre, const Vector3d& x, const Vector3d& y,
                       const Point3d& point)
{
    const Vector3d v = point - centre;
    return std::atan2(v.dotProduct(y), v.dotProduct(x));
}

// Arc from angle1 to angle2, both in radians about z, run anticlockwise when sense is set and
// clockwise otherwise. Equal angles are ambiguous between nothing and a whole circle, which
// fullWhenEqual decides. On false the caller's arc is unchanged.
bool ifcTrimmedArc(const Point3d& centre, const Vector3d& x, const Vector3d& z, double radius,
                   double angle1, double angle2, bool sense, bool fullWhenEqual, CircArc3d& arc)
{
    if (!std::isfinite(radius) || radius <= 0.0 || !std::isfinite(angle1) ||
        !std::isfinite(angle2) || x.isZeroLength() || z.isZeroLength())
        return false;
    // Clockwise about Z is anticlockwise about -Z, where the angle a about Z reads -a.
    const double start = sense ? angle1 : -angle1;
    const double end = sense ? angle2 : -angle2;
    // fmod keeps the sign of its first operand, so a negative remainder needs one more turn. From
    // 3*pi/2 to pi/2 with sense set, the difference is -pi and the sweep becomes pi, passing
    // through angle 0.
    double sweep = std::fmod(end - start, kIfcGeomTwoPi);
    if (sweep < 0.0)
        sweep += kIfcGeomTwoPi;
    // Rounding can leave equal angles just above zero or just below a full turn, so both ends of
    // the range count as equal. Angles 0 and 2*pi end up here too.
    if (sweep <= 1e-12 || kIfcGeomTwoPi - sweep <= 1e-12) {
        if (!fullWhenEqual)
            return false;
        sweep = kIfcGeomTwoPi;
    }
    // Only the start is brought back into one turn. The end is start plus sweep and may pass 2*pi,
    // which keeps it greater than the start. Clockwise from pi/2 to 0 gives start -pi/2, sweep
    // pi/2, and so an arc from 3*pi/2 to 2*pi about -Z.
    double first = std::fmod(start, kIfcGeomTwoPi);
    if (first < 0.0)
        first += kIfcGeomTwoPi;
    // The arc's own Y is normal x X: Y for the anticlockwise sense, -Y for the clockwise one,
    // which reads the angle a about Z as -a.
    const Vector3d normal = sense ? z : -z;
    arc = CircArc3d(centre, normal, x, radius, first, first + sweep);
    return true;
}

// Segment between two trim points, running along lineDirection when sense is set and against it
// otherwise, in whichever order the points come. Null means that the points give no direction, or
// one not parallel to the line.
std::unique_ptr<Curve3d> ifcTrimmedLine(const Vector3d& lineDirection, const Point3d& point1,
                                        const Point3d& point2, bool sense)
{
    const Vector3d d = lineDirection.normal();
    // Points from point2 to point1, so "along" below means that point1 lies further on in the
    // line's direction.
    const Vector3d v = (point1 - point2).normal();
    // Compared with the distance between two unit vectors, which for small values is nearly the
    // angle in radians.
    constexpr double kCodirectional = 1e-5;
    if (d.isZeroLength() || v.isZeroLength())
        return nullptr;
    const bool along = (v - d).length() <= kCodirectional;
    const bool against = (v + d).length() <= kCodirectional;
    if (!along && !against)
        return nullptr;
    // For direction (1,0,0), point1 (5,0,0) and point2 (2,0,0), "along" holds: with sense the
    // segment runs from 2 to 5, without it from 5 to 2.
    const bool fromSecond = sense ? along : against;
    std::vector<Point3d> points =
        fromSecond ? std::vector<Point3d>{point2, point1} : std::vector<Point3d>{point1, point2};
    return std::make_unique<Polyline3d>(std::move(points));
}

bool IfcStepReader::readPoint2d(std::string_view entity, Point2d& point) const
{
    const std::string text = getEntityText(entity);
    // Directions are let in because readAxis2Placement2d reads its reference direction through
    // here.
    if (!ifcGeomTypeIs(text, "IFCCARTESIANPOINT") && !ifcGeomTypeIs(text, "IFCDIRECTION"))
        return false;
    std::vector<std::string> items;
    if (getArgumentList(items, text, 1) < 2)
        return false;
    point = Point2d(stepToDouble(items[0]), stepToDouble(items[1]));
    return true;
}

bool IfcStepReader::readPoint3d(std::string_view entity, Point3d& point) const
{
    const std::string text = getEntityText(entity);
    if (!ifcGeomTypeIs(text, "IFCCARTESIANPOINT") && !ifcGeomTypeIs(text, "IFCDIRECTION"))
        return false;
    std::vector<std::string> items;
    if (getArgumentList(items, text, 1) < 2)
        return false;
    // Two coordinates are enough; a flat point gets height 0.
    point = Point3d(stepToDouble(items[0]), stepToDouble(items[1]),
                    items.size() > 2 ? stepToDouble(items[2]) : 0.0);
    return true;
}

// Gives the ratios as they stand in the file, not normalised. "$" counts as success and leaves the
// direction untouched, so callers must set their default beforehand.
bool IfcStepReader::readDirection(std::string_view entity, Vector3d& direction) const
{
    if (entity == "$")
        return true;
    const std::string text = getEntityText(entity);
    if (!ifcGeomTypeIs(text, "IFCDIRECTION"))
        return false;
    Point3d ratios;
    // Passes on the text already fetched instead of the reference, so getEntityText has to accept
    // both.
    if (!readPoint3d(text, ratios))
        return false;
    direction = ratios.asVector();
    return true;
}

// Hands the orientation back as an unread reference; readVectorValue resolves it.
bool IfcStepReader::readVector(std::string_view entity, std::string& orientation,
                               double& magnitude) const
{
    const std::string text = getEntityText(entity);
    std::string magnitudeText;
    if (!ifcGeomTypeIs(text, "IFCVECTOR") || !getArgument(orientation, text, 1) ||
        !getArgument(magnitudeText, text, 2))
        return false;
    magnitude = stepToDouble(magnitudeText);
    return true;
}

bool IfcStepReader::readVectorValue(std::string_view entity, Vector3d& vector) const
{
    std::string orientation;
    double magnitude = 0.0;
    Vector3d ratios;
    // "$" has to be refused here, because readDirection would report success without having read
    // anything.
    if (!readVector(entity, orientation, magnitude) || orientation == "$" ||
        !readDirection(orientation, ratios))
        return false;
    // The orientation gives the direction only; the magnitude alone gives the length.
    const Vector3d unit = ifcGeomUnit(ratios);
    // Ratios (3,4,0) with magnitude 10 give (0.6,0.8,0) * 10 = (6,8,0). Ratios without a direction
    // fail, but a magnitude of 0 is accepted and gives the zero vector.
    if (unit.isZeroLength())
        return false;
    vector = unit * magnitude;
    return true;
}

// Stricter than the 3D reader: a reference direction that is given but does not read fails the
// placement, and only "$" or a zero one falls back to X. Ratios (0,2) give X = (0,1,0), Y =
// (-1,0,0) and Z = (0,0,1).
bool IfcStepReader::readAxis2Placement2d(std::string_view entity, Matrix3d& matrix) const
{
    const std::string text = getEntityText(entity);
    std::string location;
    std::string refDirection;
    if (!ifcGeomTypeIs(text, "IFCAXIS2PLACEMENT2D") || !getArgument(location, text, 1) ||
        !getArgument(refDirection, text, 2))
        return false;
    Vector3d x = Vector3d::kXAxis;
    if (refDirection != "$") {
        Point2d ratios;
        if (!readPoint2d(refDirection, ratios))
            return false;
        x = ifcGeomUnit(Vector3d(ratios.x, ratios.y, 0.0));
        if (x.isZeroLength())
            x = Vector3d::kXAxis;
    }
    // Y is X turned a quarter anticlockwise.
    const Vector3d y(-x.y, x.x, 0.0);
    Point3d origin;
    if (!readPoint3d(location, origin))
        return false;
    matrix.setCoordSystem(origin, x, y, x.crossProduct(y));
    return true;
}

// Only the location is required. Axis and reference direction each fall back to their world axis
// when absent or unreadable, and ifcOrthonormalAxes then squares up whatever pair results.
bool IfcStepReader::readAxis2Placement3d(std::string_view entity, Matrix3d& matrix) const
{
    const std::string text = getEntityText(entity);
    std::string location;
    std::string axis;
    std::string refDirection;
    Point3d origin;
    if (!ifcGeomTypeIs(text, "IFCAXIS2PLACEMENT3D") || !getArgument(location, text, 1) ||
        !readPoint3d(location, origin))
        return false;
    Vector3d z = Vector3d::kZAxis;
    Vector3d x = Vector3d::kXAxis;
    if (getArgument(axis, text, 2))
        ifcGeomOptionalDirection(*this, axis, z);
    if (getArgument(refDirection, text, 3))
        ifcGeomOptionalDirection(*this, refDirection, x);
    Vector3d unitX;
    Vector3d unitY;
    Vector3d unitZ;
    ifcOrthonormalAxes(z, x, unitX, unitY, unitZ);
    matrix.setCoordSystem(origin, unitX, unitY, unitZ);
    return true;
}

// Gives the placement relative to its parent in local, and the product of the whole chain, moved
// to the drawing's zero height, in absolute. Both are written only when every link has been read.
bool IfcStepReader::readLocalPlacement(std::string_view entity, Matrix3d& local,
                                       Matrix3d& absolute) const
{
    const std::string text = getEntityText(entity);
    std::string parent;
    std::string relative;
    Matrix3d own;
    if (!ifcGeomTypeIs(text, "IFCLOCALPLACEMENT") || !getArgument(parent, text, 1) ||
        !getArgument(relative, text, 2) || !readAxis2Placement3d(relative, own))
        return false;
    Matrix3d world = own;
    // Up the parents to the placement without one; a chain deeper than any building is a loop
    // in the file.
    int depth = 0;
    while (parent != "$") {
        const std::string parentText = getEntityText(parent);
        Matrix3d step;
        // Counting comes first, so that a chain leading back to itself ends in failure. The parent
        // reference is replaced last; this link is read from parentText, which stays valid
        // meanwhile.
        if (++depth > kIfcMaxPlacementDepth || !ifcGeomTypeIs(parentText, "IFCLOCALPLACEMENT") ||
            !getArgument(relative, parentText, 2) || !readAxis2Placement3d(relative, step) ||
            !getArgument(parent, parentText, 1))
            return false;
        // Each parent goes on the left, since it acts after everything below it. An own origin of
        // (1,0,0) under an unrotated parent at (0,5,0) comes to (1,5,0).
        world.preMultBy(step);
    }
    local = own;
    absolute = toDrawingFrame(world);
    return true;
}

// Lowers by the zero height along world Z; being on the left, the shift does not depend on the
// placement's rotation. With a zero height of 3, an origin at height 5 comes to 2.
Matrix3d IfcStepReader::toDrawingFrame(const Matrix3d& world) const
{
    if (m_zeroHeight == 0.0)
        return world;
    return Matrix3d::translation(Vector3d(0.0, 0.0, -m_zeroHeight)) * world;
}

bool IfcStepReader::readTransformationOperator(std::string_view entity, Matrix3d& matrix) const
{
    const std::string text = getEntityText(entity);
    std::string args[5];
    if (!ifcGeomTypeIs(text, "IFCCARTESIANTRANSFORMATIONOPERATOR3D"))
        return false;
    for (int n = 0; n < 5; ++n)
        if (!getArgument(args[n], text, n + 1))
            return false;
    Vector3d axis1 = Vector3d::kXAxis;
    Vector3d axis2 = Vector3d::kYAxis;
    Vector3d axis3 = Vector3d::kZAxis;
    Point3d origin;
    // The arguments stand in the order axis 1, axis 2, origin, scale, axis 3, hence index 4 for
    // the third axis. A "$" axis keeps the default set above.
    if (!readDirection(args[0], axis1) || !readDirection(args[1], axis2) ||
        !readDirection(args[4], axis3) || !readPoint3d(args[2], origin))
        return false;
    const double scale = args[3] == "$" ? 1.0 : stepToDouble(args[3]);
    Vector3d x;
    Vector3d y;
    Vector3d z;
    // Axis 3 leads and axis 1 is fitted to it; axis 2 only decides about mirroring.
    ifcOrthonormalAxes(axis3, axis1, x, y, z);
    // A second axis against Y mirrors the mapped geometry.
    if (args[1] != "$" && axis2.dotProduct(y) < 0.0)
        y = -y;
    // The scale sits in the axes and leaves the origin alone: with scale 2 and origin (10,0,0),
    // the point (1,0,0) goes to (12,0,0).
    matrix.setCoordSystem(origin, x * scale, y * scale, z * scale);
    return true;
}

// Expects the entity's text, not a reference, and leaves the type check to the caller, as
// readHalfSpace does. The plane passes through the placement's origin with its Z as normal.
bool IfcStepReader::readPlane(std::string_view entity, Plane& plane) const
{
    std::string position;
    Matrix3d matrix;
    if (!getArgument(position, entity, 1) || !readAxis2Placement3d(position, matrix))
        return false;
    Point3d origin;
    Vector3d x;
    Vector3d y;
    Vector3d z;
    matrix.getCoordSystem(origin, x, y, z);
    plane = Plane(origin, z);
    return true;
}

bool IfcStepReader::readHalfSpace(std::string_view entity, Plane& plane, bool& agreement) const
{
    std::string surface;
    std::string flag;
    if (!getArgument(surface, entity, 1) || !getArgument(flag, entity, 2))
        return false;
    const std::string surfaceText = getEntityText(surface);
    if (!ifcGeomTypeIs(surfaceText, "IFCPLANE") || !readPlane(surfaceText, plane))
        return false;
    // Any flag other than ".T." counts as no agreement.
    agreement = flag == ".T.";
    return true;
}

// Reads into locals first, so that a failure at the position or the boundary does not leave the
// caller with half a result.
bool IfcStepReader::readPolygonalHalfSpace(std::string_view entity, Plane& plane, bool& agreement,
                                           std::unique_ptr<Curve3d>& boundary) const
{
    std::string position;
    std::string boundaryRef;
    Matrix3d matrix;
    Plane readPlane;
    bool readAgreement = false;
    std::unique_ptr<Curve3d> curve;
    if (!readHalfSpace(entity, readPlane, readAgreement) || !getArgument(position, entity, 3) ||
        !readAxis2Placement3d(position, matrix) || !getArgument(boundaryRef, entity, 4) ||
        !readCurve(boundaryRef, curve))
        return false;
    // The boundary is drawn in the coordinates of the position and has to be moved by it; the
    // plane has a placement of its own and is not.
    curve->transformBy(matrix);
    plane = readPlane;
    agreement = readAgreement;
    boundary = std::move(curve);
    return true;
}

// The source comes back as a reference for readRepresentationMap. It may already be set when the
// target fails, so it counts only on true.
bool IfcStepReader::readMappedItem(std::string_view entity, std::string& source,
                                   Matrix3d& target) const
{
    const std::string text = getEntityText(entity);
    std::string targetRef;
    return ifcGeomTypeIs(text, "IFCMAPPEDITEM") && getArgument(source, text, 1) &&
           getArgument(targetRef, text, 2) && readTransformationOperator(targetRef, target);
}

bool IfcStepReader::readRepresentationMap(std::string_view entity, Matrix3d& origin,
                                          std::string& representation) const
{
    const std::string text = getEntityText(entity);
    std::string originRef;
    return ifcGeomTypeIs(text, "IFCREPRESENTATIONMAP") && getArgument(originRef, text, 1) &&
           getArgument(representation, text, 2) && readAxis2Placement3d(originRef, origin);
}

// Follows the item to its map and returns the map's origin and the item's target separately;
// combining them is left to the caller.
bool IfcStepReader::readMappedRepresentation(std::string_view entity, std::string& representation,
                                             Matrix3d& origin, Matrix3d& target) const
{
    std::string source;
    return readMappedItem(entity, source, target) &&
           readRepresentationMap(source, origin, representation);
}

} // namespace housedesk::ifc
