// The pre-wall: reset values, geometry in both directions, plan transforms and the geometric
// queries of the frame construction.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

namespace bathsuite::walls {
namespace {

using host::geom::Line3d;
using host::geom::Matrix3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;

// The flat front strip of a steep top (type 3) is as deep as the rail that carries it.
constexpr double kFlatTopDepth = 130.0;

// Ten thousand kilometres in millimetres: farther than any building stands from its origin.
constexpr double kMaxBodyCoordinate = 1e10;

// Halves go up, also below zero: 1249.5 gives 1250 and -0.5 gives 0, where std::round would give
// -1.
double roundMillimetres(double value)
{
    return std::floor(value + 0.5);
}

// Angle of (rise, run along the wall) between two local points.
double slopeAlongWall(const Point3d& from, const Point3d& to)
{
    // atan2 copes with a vertical segment, where a division by the run would fail. A rise of 500
    // over a run of 500 gives a quarter of pi; a level segment running forward gives 0.
    return std::atan2(to.z - from.z, to.y - from.y);
}

std::optional<Plane> planeThrough(const Point3d& a, const Point3d& b, const Point3d& c)
{
    return Plane::fromPoints(a, b, c);
}

// Z of the vertical line through (x, y) on the plane; none when the plane stands vertical.
std::optional<double> heightOnPlane(const Plane& plane, double x, double y)
{
    const Vector3d& n = plane.normal();
    if (std::abs(n.z) <= kEps)
        return std::nullopt;
    const Point3d& o = plane.pointOnPlane();
    // Solves the plane equation for z. With the normal (0, -0.6, 0.8) through (0, 0, 2500), the
    // point at y = 400 lies at 2500 + 240 / 0.8 = 2800.
    return o.z - (n.x * (x - o.x) + n.y * (y - o.y)) / n.z;
}

} // namespace

// Four floor corners plus the top corners: four for a single top, two more for each line where the
// top changes its slope. The result 0 marks an unknown type, and both directions of the geometry
// then give no wall.
int CVorwand::outlineVertexCount(int type)
{
    switch (type) {
    case 0:
    case 4:
        return 8;
    case 1:
    case 3:
        return 10;
    case 2:
        return 12;
    default:
        return 0;
    }
}

CVorwand::CVorwand()
{
    reset();
}

CVorwand::~CVorwand() = default;

// Returns the parameters, references and neighbour links to their starting values. The net, the
// local corners and the planes are not touched here; computeGeometry writes those.
void CVorwand::reset()
{
    const auto levels = tvxGeschossManager::instance().getCurGeschossHoehenMM();
    roomHeight = levels ? (*levels)[3] - (*levels)[0] : 0.0;
    storeyId.Empty();
    systemId.Empty();
    planningTypeId.Empty();
    bodyId = host::db::ObjectId();
    // DBL_MAX marks a start that has not been set. computeGeometry tests for it and refuses to
    // build from parameters.
    startPoint = Point3d(DBL_MAX, DBL_MAX, DBL_MAX);
    endPoint = Point3d(DBL_MAX, DBL_MAX, DBL_MAX);
    xAxis = Vector3d(1.0, 0.0, 0.0);
    yAxis = Vector3d(0.0, 1.0, 0.0);
    zAxis = Vector3d(0.0, 0.0, 1.0);
    toWorld.setToIdentity();
    toWall.setToIdentity();
    length = depth = endExtension = startExtension = endAngle = startAngle = 0.0;
    height1 = height2 = height3 = height4 = kinkOrigin = fullLength = 0.0;
    kink1Position = kink2Position = topRise = flatTopDepth = direction = crossSlope = 0.0;
    slope1 = slope2 = slope3 = 0.0;
    firstOpeningPoint = 0;
    wallType = 0;
    wallKind = InstWall::TRENNWAND;
    std::fill(std::begin(startCompare), std::end(startCompare), -2);
    std::fill(std::begin(endCompare), std::end(endCompare), -2);
    startCondition = endCondition = startCouplingKind = endCouplingKind = 0;
    std::fill(std::begin(topBounded), std::end(topBounded), 1);
    endAdjoined[0] = endAdjoined[1] = 0;
    endCladded[0] = endCladded[1] = 0;
    shallow = intermediateStiffening = 0;
    partsXData.Empty();
    xdataFlags = 0;
    startNeighbour = endNeighbour = nullptr;
    frontWallAtStart = frontWallAtEnd = backWallAtStart = backWallAtEnd = nullptr;
    contactWall = nullptr;
    frontWalls.clear();
    backWalls.clear();
}

// Corners are numbered from 1: the first four are on the floor, the rest on top. Corner 5 is
// topPoints index 1 and corner 12 is index 8, so index 0 of either array is not a corner.
const Point3d& CVorwand::localPoint(int n) const
{
    return n <= 4 ? floorPoints.at(n) : topPoints.at(n - 4);
}

// Works in two directions. From parameters it builds the corners, writes them to the net and then
// reads them back through deriveFromVertices, so planes, angles and rounded sizes come from the
// same code either way. Otherwise it starts from the net as it stands. The result is 1 for a valid
// wall and 0 for none.
int CVorwand::computeGeometry(bool fromParameters)
{
    if (!fromParameters)
        return deriveFromVertices();

    const int count = outlineVertexCount(wallType);
    if (count == 0 || startPoint.x == DBL_MAX)
        return 0;
    toWorld = Matrix3d::alignCoordSys(startPoint, xAxis, yAxis, zAxis);
    toWall = toWorld.inverse().value_or(Matrix3d());

    const Vector3d X(1.0, 0.0, 0.0);
    const Vector3d Y(0.0, 1.0, 0.0);
    const Vector3d Z(0.0, 0.0, 1.0);
    auto& f = floorPoints;
    auto top = [this](int n) -> Point3d& { return topPoints.at(n - 4); };
    f[1] = Point3d(0.0, 0.0, 0.0);
    // Local x runs from back to front and y along the wall. A positive extension lengthens the
    // front beyond the back: with depth 200, length 3000 and both extensions 200, corner 2 is at
    // (200, -200) and corner 4 at (200, 3200).
    f[2] = f[1] + X * depth - Y * startExtension;
    f[3] = f[1] + Y * length;
    f[4] = f[3] + X * depth + Y * endExtension;
    // A positive cross slope raises the front edge above the back; at 45 degrees and a depth of
    // 200 it stands 200 higher.
    topRise = std::tan(crossSlope) * depth;

    switch (wallType) {
    case 0:
    case 4:
        top(5) = f[1] + Z * height1;
        top(6) = f[2] + Z * (height1 + topRise);
        top(7) = f[3] + Z * height2;
        top(8) = f[4] + Z * (height2 + topRise);
        break;
    case 1:
    case 2:
        top(5) = f[1] + Z * height1;
        top(6) = f[2] + Z * height1;
        top(7) = f[3] + Z * height2;
        top(8) = f[4] + Z * height2;
        // The kink is measured from kinkOrigin, not from the wall's start: position 1500 with
        // origin 200 puts it 1300 along the wall. Reading back then stores 1300 and sets the
        // origin to 0, so the shift is applied once only.
        top(9) = f[1] + Y * (kink1Position - kinkOrigin) + Z * height3;
        top(10) = top(9) + X * depth;
        if (wallType == 2) {
            top(11) = f[1] + Y * (kink2Position - kinkOrigin) + Z * height4;
            top(12) = top(11) + X * depth;
        }
        break;
    case 3: {
        // Only the part behind the flat strip rises, so the value computed above is replaced. A
        // depth of 330 at 45 degrees leaves 200 to rise over, hence a rise of 200.
        topRise = (depth - kFlatTopDepth) * std::tan(crossSlope);
        flatTopDepth = kFlatTopDepth;
        top(5) = f[1] + Z * height1;
        top(6) = f[2] + Z * (height1 + topRise);
        top(7) = f[3] + Z * height2;
        top(8) = f[4] + Z * (height2 + topRise);
        // 9 and 10 lie on the (possibly mitred) end faces, so the mitre shrinks with the depth.
        const double share = depth != 0.0 ? (depth - flatTopDepth) / depth : 0.0;
        // Both corners are level with the front ones. With depth 330 the share is 200 / 330, so a
        // start extension of 100 moves corner 9 back by about 61.
        top(9) = top(5) + X * (depth - flatTopDepth) - Y * (share * startExtension) + Z * topRise;
        top(10) = top(7) + X * (depth - flatTopDepth) + Y * (share * endExtension) + Z * topRise;
        break;
    }
    default:
        return 0;
    }

    net.clear();
    for (int n = 1; n <= count; ++n)
        net.addVertex(localPoint(n).transformedBy(toWorld));
    return deriveFromVertices();
}

// Recovers axes, planes and parameters from the world corners in the net. Until both direction
// vectors have passed their zero-length tests nothing is written; a 0 returned later leaves start,
// axes and local corners already replaced, so the result must be checked before the members are
// used.
int CVorwand::deriveFromVertices()
{
    const int count = outlineVertexCount(wallType);
    // Surplus vertices are tolerated and ignored; too few for the type give no wall.
    if (net.vertexCount() <= 0 || count == 0 || net.vertexCount() < count)
        return 0;
    // The body is read from a drawing, which may hold anything: a corner that is no number or
    // lies beyond any building gives no wall.
    for (int n = 1; n <= count; ++n) {
        // The finite test is needed beside the range test, because a comparison with NaN is false
        // and would let it through.
        const Point3d& p = net.vertex(n);
        for (double c : {p.x, p.y, p.z})
            if (!std::isfinite(c) || std::fabs(c) > kMaxBodyCoordinate)
                return 0;
    }
    const Point3d v1 = net.vertex(1);
    const Point3d v2 = net.vertex(2);
    const Point3d v3 = net.vertex(3);
    const Vector3d along = v3 - v1;
    if (along.isZeroLength())
        return 0;
    // The foot of the perpendicular keeps the x axis square to the wall even when its start is
    // mitred. For a back line along x and corner 2 at (-200, 200), the foot is (-200, 0) and the
    // direction (0, 200). A corner 2 on the back line gives no wall.
    const Point3d foot = Line3d(v1, v3).closestPointTo(v2);
    const Vector3d across = v2 - foot;
    if (across.isZeroLength())
        return 0;

    startPoint = v1;
    endPoint = v3;
    direction = std::atan2(along.y, along.x);
    xAxis = across.normal();
    yAxis = along.normal();
    zAxis = Vector3d(0.0, 0.0, 1.0);
    toWorld = Matrix3d::alignCoordSys(startPoint, xAxis, yAxis, zAxis);
    toWall = toWorld.inverse().value_or(Matrix3d());

    for (int n = 1; n <= 4; ++n)
        floorPoints[n] = net.vertex(n).transformedBy(toWall);
    for (int n = 5; n <= count; ++n)
        topPoints[n - 4] = net.vertex(n).transformedBy(toWall);

    planOrigin = startPoint;
    const Point3d minusOrigin(-planOrigin.x, -planOrigin.y, -planOrigin.z);
    // Precomputes the shift that mapPlanPoint adds when it maps into this wall's plan: the negated
    // origin, scaled and turned so that the wall runs along y. With unit 1, direction pi / 2 and
    // origin (1000, 2000) it is (-1000, -2000).
    transformPlanPoint(planOffset, Point3d(0.0, 0.0, 0.0), std::numbers::pi / 2.0 - direction,
                       minusOrigin, false);

    const auto& f = floorPoints;
    length = roundMillimetres(f[1].distanceTo(f[3]));
    topRise = localPoint(6).z - localPoint(5).z;

    const auto floor = planeThrough(f[1], f[2], f[4]);
    // The order of the corners fixes the direction of the normal. createLayout counts on this one
    // pointing into the wall, so swapping two of them would make it look from the wrong side.
    const auto front = planeThrough(f[4], f[2], localPoint(6));
    const auto back = planeThrough(f[1], f[3], localPoint(7));
    const auto start = planeThrough(f[2], f[1], localPoint(5));
    const auto end = planeThrough(localPoint(8), localPoint(7), f[3]);
    if (!floor || !front || !back || !start || !end)
        return 0;
    floorPlane = *floor;
    frontPlane = *front;
    backPlane = *back;
    startPlane = *start;
    endPlane = *end;

    // Measured square to the front, so a mitre does not lengthen it. Anything under half a
    // millimetre rounds to 0 and is rejected.
    depth = roundMillimetres(frontPlane.distanceTo(f[1]));
    if (depth <= 0.0)
        return 0;

    // Has to follow the floor plane, the top rise and the depth, all of which it reads.
    deriveTopOfType(startPoint.z);

    // The inverse of the mitre in computeGeometry. An extension of 200 at depth 200 gives 45
    // degrees; a front shorter than the back gives negative values.
    startExtension = f[1].y - f[2].y;
    endExtension = f[4].y - f[3].y;
    startAngle = std::atan2(startExtension, depth);
    endAngle = std::atan2(endExtension, depth);
    return 1;
}

// Reads heights, slopes, kinks and top planes off the local corners, by type. Types with fewer
// than three top segments fill the spare entries too, so readers of the last entry need not know
// the type. z0 is the world height of the wall's start.
void CVorwand::deriveTopOfType(double z0)
{
    auto P = [this](int n) { return localPoint(n); };
    auto heightOf = [this](int n) { return floorPlane.distanceTo(localPoint(n)); };
    // Three points that span no plane leave the earlier plane in place.
    auto setPlane = [](Plane& plane, const Point3d& a, const Point3d& b, const Point3d& c) {
        if (const auto p = planeThrough(a, b, c))
            plane = *p;
    };
    // A level segment counts as reaching the ceiling only when it stands at the room height.
    auto bounded = [&](double slope, double height) {
        // Sloped segments count as bounded at any height. With a room height of 2600 and a start
        // at 100, a level height of 2500 gives 1 and 2400 gives 0.
        return std::abs(slope) > kEps || std::abs(z0 + height - roomHeight) <= kEps ? 1 : 0;
    };
    kinkOrigin = 0.0;
    fullLength = floorPoints[1].distanceTo(floorPoints[3]);

    switch (wallType) {
    case 0:
    case 4: {
        for (auto& plane : topPlanes)
            setPlane(plane, P(6), P(5), P(7));
        height1 = heightOf(5);
        height2 = height3 = height4 = heightOf(7);
        slope1 = slope2 = slope3 = slopeAlongWall(P(5), P(7));
        crossSlope = std::atan2(topRise, depth);
        // A single top is free only if it is level both ways and more than 1 away from the room
        // height, whether counted from the wall's foot or from zero. In a room of 2600, a height
        // of 1200 from zero is free, while 2599.5 counts as reaching the ceiling.
        const bool freeLevelTop = std::abs(height1 - roomHeight) > 1.0 &&
                                  std::abs(height1 + z0 - roomHeight) > 1.0 &&
                                  std::abs(slope1) <= kEps && std::abs(crossSlope) <= kEps;
        std::fill(std::begin(topBounded), std::end(topBounded), freeLevelTop ? 0 : 1);
        break;
    }
    case 1: {
        setPlane(topPlanes[0], P(6), P(5), P(9));
        setPlane(topPlanes[1], P(10), P(9), P(7));
        topPlanes[2] = topPlanes[1];
        // The third point is corner 9 dropped onto the floor, which makes the plane stand upright
        // through the kink line. Its distance from corner 1 is then the kink's position along the
        // wall.
        setPlane(kinkPlanes[0], P(10), P(9), P(9).orthoProject(floorPlane));
        height1 = heightOf(5);
        height2 = heightOf(7);
        height3 = height4 = heightOf(9);
        kink1Position = kinkPlanes[0].distanceTo(floorPoints[1]);
        slope1 = slopeAlongWall(P(5), P(9));
        slope2 = slope3 = slopeAlongWall(P(9), P(7));
        crossSlope = std::atan2(topRise, depth);
        topBounded[0] = bounded(slope1, height1);
        topBounded[1] = topBounded[2] = bounded(slope2, height2);
        break;
    }
    case 2: {
        setPlane(topPlanes[0], P(6), P(5), P(9));
        setPlane(topPlanes[1], P(10), P(9), P(11));
        setPlane(topPlanes[2], P(12), P(11), P(7));
        setPlane(kinkPlanes[0], P(10), P(9), P(9).orthoProject(floorPlane));
        setPlane(kinkPlanes[1], P(12), P(11), P(11).orthoProject(floorPlane));
        height1 = heightOf(5);
        height2 = heightOf(7);
        height3 = heightOf(9);
        height4 = heightOf(11);
        kink1Position = kinkPlanes[0].distanceTo(floorPoints[1]);
        kink2Position = kinkPlanes[1].distanceTo(floorPoints[1]);
        slope1 = slopeAlongWall(P(5), P(9));
        slope2 = slopeAlongWall(P(9), P(11));
        slope3 = slopeAlongWall(P(11), P(7));
        crossSlope = std::atan2(topRise, depth);
        topBounded[0] = bounded(slope1, height1);
        // The height matters only for a level segment, whose two ends are equally high, so height3
        // can stand for the whole middle piece.
        topBounded[1] = bounded(slope2, height3);
        topBounded[2] = bounded(slope3, height2);
        break;
    }
    case 3: {
        // The first plane is the slope behind, the second the flat strip in front.
        setPlane(topPlanes[0], P(9), P(5), P(7));
        setPlane(topPlanes[1], P(6), P(9), P(10));
        topPlanes[2] = topPlanes[1];
        height1 = heightOf(5);
        height2 = height3 = height4 = heightOf(7);
        flatTopDepth = P(9).distanceTo(P(6));
        slope1 = slope2 = slope3 = 0.0;
        // Measured from the back edge to the start of the strip, matching the shortened run that
        // computeGeometry uses: 200 up over 200 gives 45 degrees again.
        crossSlope = std::atan2(P(9).z - P(5).z, P(9).x - P(5).x);
        topBounded[0] = 1;
        topBounded[1] = 0;
        topBounded[2] = 1;
        break;
    }
    default:
        break;
    }
}

// Finds the side of the footprint nearest to a world point and returns its axes in world
// coordinates. With right-handed wall axes, the corner orders chosen below make the normal point
// into the wall on all four sides.
bool CVorwand::getSideAxesAt(const Point3d& point, Vector3d& sideDirection, Vector3d& sideNormal,
                             Vector3d& up)
{
    if (net.vertexCount() < 8)
        return false;
    auto V = [this](int n) { return net.vertex(n); };
    // Front, back, start face, end face: the order in which ties are resolved.
    const int edges[4][2] = {{2, 4}, {1, 3}, {1, 2}, {3, 4}};
    int nearest = 0;
    double best = DBL_MAX;
    for (int e = 0; e < 4; ++e) {
        const Point3d a = V(edges[e][0]);
        const Point3d b = V(edges[e][1]);
        // Coinciding corners define no line, so such a side is passed over.
        if (a.isEqualTo(b))
            continue;
        const double distance = Line3d(a, b).distanceTo(point);
        // A later side must be nearer by more than kEps, so rounding noise cannot overturn the
        // order of the table.
        if (distance < best - kEps) {
            best = distance;
            nearest = e;
        }
    }
    int from = 2, to = 4, top = 6;
    // A pre-wall has no usable back side here: a point nearest to its back gets the axes of the
    // front.
    if (nearest == 1 && wallKind != InstWall::VORWAND) {
        from = 3, to = 1, top = 7;
    } else if (nearest == 2) {
        from = 1, to = 2, top = 5;
    } else if (nearest == 3) {
        from = 4, to = 3, top = 8;
    }
    sideDirection = (V(to) - V(from)).normal();
    // The top corner is the one above the starting corner, numbered four higher: 2 and 6, 3 and 7,
    // 1 and 5, 4 and 8.
    up = (V(top) - V(from)).normal();
    sideNormal = up.crossProduct(sideDirection);
    return true;
}

bool CVorwand::getSideAngle(const Point3d& point, double& angle)
{
    Vector3d sideDirection, sideNormal, up;
    if (!getSideAxesAt(point, sideDirection, sideNormal, up))
        return false;
    // The angle lies in the plan, between -pi and pi. When no side is found, the caller's value is
    // left alone.
    angle = std::atan2(sideDirection.y, sideDirection.x);
    return true;
}

// Gives the lowest top height over a square of the given size, centred on a world point and
// aligned with the wall. Where the top climbs at 45 degrees along the wall and is 2500 at the
// centre, a size of 100 gives 2450. A size of 0 tests the point itself.
double CVorwand::getHeightAt(const Point3d& point, double size)
{
    const Point3d p = point.transformedBy(toWall);
    int planeCount = 1;
    if (wallType == 1 || wallType == 3)
        planeCount = 2;
    else if (wallType == 2)
        planeCount = 3;
    const double half = size / 2.0;
    std::optional<double> lowest;
    for (const double dx : {-half, half}) {
        for (const double dy : {-half, half}) {
            for (int k = 0; k < planeCount; ++k) {
                const auto z = heightOnPlane(topPlanes[k], p.x + dx, p.y + dy);
                // Taking the minimum over all planes avoids finding out which segment a corner of
                // the square falls under. Upright planes yield no height and drop out.
                if (z && (!lowest || *z < *lowest))
                    lowest = z;
            }
        }
    }
    if (!lowest)
        return 0.0;
    return floorPlane.distanceTo(Point3d(p.x, p.y, *lowest));
}

// Decides whether one height describes the whole top, which setHeight requires. The flag bit rules
// this out before the type is considered; type 4 passes without a look at its heights.
bool CVorwand::hasFlatTop()
{
    if ((xdataFlags & 1) != 0)
        return false;
    if (wallType == 4)
        return true;
    return wallType == 0 && std::abs(height1 - height2) <= kEps && std::abs(crossSlope) <= kEps;
}

bool CVorwand::createLayout(host::db::ObjectId& layout)
{
    const WallLayoutServices& layouts = wallLayoutServices();
    // Each layout service may be absent. Without this one the id stays null and the call fails,
    // whereas the two further down are simply skipped.
    layout =
        layouts.getIwLayout ? layouts.getIwLayout(getDisplayName(), true) : host::db::ObjectId();
    if (layout.isNull())
        return false;
    // The wall is seen from the room its front faces; the front plane's normal points into the
    // wall, so it is turned round, as the corner wall does with its front side's normal.
    host::geom::Vector3d facing = -frontPlane.normal();
    // The plane is kept in wall coordinates, so its normal has to be turned into world coordinates
    // for the viewports.
    facing.transformBy(toWorld);
    if (layouts.setCurrentLayoutId)
        layouts.setCurrentLayoutId(layout);
    if (layouts.setupWallViewports)
        layouts.setupWallViewports(layout, facing, bodyId, wallNumber);
    return true;
}

// Changes the height of a flat wall and redraws it. A wall without a flat top, or a height that
// check() refuses, gives false without any redrawing.
bool CVorwand::setHeight(double height)
{
    if (!hasFlatTop())
        return false;
    const double previous = height1;
    // check() takes no arguments, so the new heights must already be in the members when it runs;
    // a refusal puts the old value back.
    height1 = height2 = height3 = height4 = height;
    if (!check()) {
        height1 = height2 = height3 = height4 = previous;
        return false;
    }
    computeGeometry(true);
    draw();
    return true;
}

double CVorwand::getInnerDepth() const
{
    if (wallKind == InstWall::VORWAND)
        return depth - claddingThickness;
    if (wallKind == InstWall::TRENNWAND)
        return depth - 2.0 * claddingThickness;
    return 0.0;
}

bool CVorwand::canHaveZwAussteifung(int first, int second) const
{
    if (wallKind == InstWall::TRENNWAND)
        return true;
    // The depth must hold the cladding plus 80, within kEps: 12.5 of cladding needs at least 92.5.
    if (claddingThickness + 80.0 - depth > kEps)
        return false;
    if (first == 0)
        return true;
    return second == 0 && startContactId.isNull();
}

int CVorwand::getEndFlag(int end) const
{
    // Start and end map to the first and last top segments. Index 2 works for walls with one or
    // two segments as well, because deriveTopOfType fills it for each known type.
    if (end == 0)
        return topBounded[0];
    if (end == 1)
        return topBounded[2];
    return 0;
}

// Scales the point, turns it about z and then shifts it. The shift is not scaled, and z is scaled
// only. Since out is written last, it may be the same object as point or shift.
Point3d& transformPlanPoint(Point3d& out, const Point3d& shift, double angle, const Point3d& point,
                            bool scaleUp)
{
    double unit = app::vars()->getDouble(app::kDrawingUnitKey, app::kSaveAnyLevel, DBL_MAX);
    // An unset unit reads as the store's maximum; dividing by it would put every wall at 0.
    if (!std::isfinite(unit) || unit <= 0.0 || unit == DBL_MAX)
        unit = 1.0;
    // With a unit of 10, scaling up turns 5 into 50 and the other way turns 50 into 5.
    const double factor = scaleUp ? unit : 1.0 / unit;
    const Point3d q(point.x * factor, point.y * factor, point.z * factor);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    out = Point3d(c * q.x - s * q.y + shift.x, s * q.x + c * q.y + shift.y, q.z);
    return out;
}

// Goes from one wall's plan to world coordinates and on into the other's. The two steps use
// opposite turns and scales, so mapping a wall onto itself returns the same point apart from
// rounding. The height takes no part in the shift.
void mapPlanPoint(const CVorwand& from, const Point3d& point, const CVorwand& to, Point3d& out)
{
    Point3d q;
    transformPlanPoint(q, from.planOrigin, from.direction - std::numbers::pi / 2.0, point, true);
    transformPlanPoint(out, to.planOffset, -(to.direction - std::numbers::pi / 2.0), q, false);
}

// Without a working database or a layer that opens, the caller gets a default LayerColor, not an
// error.
LayerColor getLayerColor(const CString& layerName)
{
    LayerColor colour;
    const host::db::Database* db = host::db::workingDatabase();
    if (db == nullptr)
        return colour;
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(db->findLayer(layerName.str()));
    if (!layer.ok())
        return colour;
    colour.colorIndex = layer->colorIndex();
    colour.trueColor = layer->trueColor();
    return colour;
}

// The first attribute tagged MATERIAL_POINT, in any letter case, gives the position; without one
// the block's own position is used. A reference that cannot be opened yields a default point.
Point3d getMaterialPoint(host::db::ObjectId blockRef)
{
    host::db::ObjectPtr<host::db::BlockReference> reference(blockRef);
    if (!reference.ok())
        return {};
    for (host::db::ObjectId id : reference->attributeIds()) {
        host::db::ObjectPtr<host::db::Attribute> attribute(id);
        if (attribute.ok() && CString(attribute->tag()).CompareNoCase("MATERIAL_POINT") == 0)
            return attribute->position();
    }
    return reference->position();
}

} // namespace bathsuite::walls
