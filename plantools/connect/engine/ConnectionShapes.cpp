// The connection line shapes: bevelled polylines, U-lines and double U-lines.
#include "plantools/connect/engine/ConnectionShapes.h"

#include "plantools/connect/engine/internal/ConnectSettings.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Vector2d.h"

#include <algorithm>
#include <cmath>

using host::db::LwVertex;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector2d;
using host::geom::Vector3d;

namespace {

// The bulge of a quarter circle: tan(90 degrees / 4).
const double kQuarterBulge = std::sqrt(2.0) - 1.0;

// Either half can be set alone: a null linetype and a colour index of -1 each mean "leave the
// polyline as it is", and finishULine tests them separately.
struct LineStyleOverride {
    ObjectId linetype;
    int colorIndex = -1;
};

LineStyleOverride& lineStyleOverride()
{
    static LineStyleOverride style;
    return style;
}

// Read by buildULine as zero or non-zero. It keeps its value between calls until setULineIsometric
// or addULine writes it.
int& isometricFlag()
{
    static int flag = 0;
    return flag;
}

// Zero, negative and NaN settings all fail the comparison and give 1, so the radii and limits
// multiplied by this unit stay positive.
double drawingUnit()
{
    const double unit = plantools::connect::detail::settingOr("ZEICHNUNGSEINHEIT", 1.0);
    return unit > 0.0 ? unit : 1.0;
}

// A zero vector comes back as zero instead of being divided by its length. Offsets such as
// unitOf(leg) * e then vanish, and the vertex falls on the corner itself.
Vector2d unitOf(const Vector2d& v)
{
    const double length = v.length();
    return length > 0.0 ? v / length : Vector2d();
}

Point2d at(const Vector2d& v)
{
    return {v.x, v.y};
}

// The bulge belongs to the segment that leaves this vertex, so an arc is written on its first
// vertex and the vertex at its end carries 0.
LwVertex vertex(const Vector2d& v, double bulge = 0.0)
{
    LwVertex result;
    result.point = at(v);
    result.bulge = bulge;
    return result;
}

// Layer, override linetype and colour, and the move from the origin to S.
void finishULine(host::db::LwPolyline& polyline, const Point3d& start, ObjectId layerId)
{
    // The vertices are relative to S, so this must run exactly once after each fill. The
    // translation carries the z of S as well.
    polyline.transformBy(host::geom::Matrix3d::translation(start - Point3d::kOrigin));
    if (!layerId.isNull())
        polyline.setLayer(layerId);
    const LineStyleOverride& style = lineStyleOverride();
    if (!style.linetype.isNull())
        polyline.setLinetype(style.linetype);
    if (style.colorIndex >= 0)
        (void)polyline.setColorIndex(style.colorIndex);
}

void fill(host::db::LwPolyline& polyline, const std::vector<LwVertex>& vertices)
{
    while (polyline.numVerts() > 0)
        (void)polyline.removeVertexAt(polyline.numVerts() - 1);
    for (unsigned i = 0; i < vertices.size(); ++i)
        polyline.addVertexAt(i, vertices[i].point, vertices[i].bulge);
}

// Takes ownership of the entity. A null id stands both for no working database and for a failed
// append.
ObjectId addShapeToModelSpace(std::unique_ptr<host::db::Entity> entity)
{
    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return {};
    auto added = database->appendToModelSpace(std::move(entity));
    return added ? *added : ObjectId();
}

} // namespace

void bevelPolylineCorners(std::vector<Point3d>& points, double unit)
{
    if (points.size() <= 2)
        return;
    // Declared outside the loop so that a reduction carries on. With unit 1, legs of 60 and 200
    // give c = 19.98, and a next corner with two legs of 200 still uses 19.98. Another corner with
    // a short leg sets it anew from its own legs.
    double c = 50.0 * unit;
    std::vector<Point3d> result{points.front()};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Point3d& p = points[i];
        const double l1 = p.distanceTo(points[i - 1]);
        const double l2 = points[i + 1].distanceTo(p);
        // For a positive unit this also keeps zero-length legs, as between duplicate points, away
        // from the divisions below.
        if (l1 < 20.0 * unit || l2 < 20.0 * unit) {
            result.push_back(p);
            continue;
        }
        // A leg between two corners is cut from both ends. At 100 units two bevels of 50 just
        // meet; below that, a third of the leg from each end leaves a piece between them.
        if (l1 < 100.0 * unit || l2 < 100.0 * unit)
            c = 0.333 * std::min(l1, l2);
        const Vector3d a1 = (points[i - 1] - p) / l1;
        const Vector3d a2 = (points[i + 1] - p) / l2;
        // At a right angle q is the centre of the circle that touches both legs at distance c.
        // Dividing by the square root of 2 puts the middle point on that circle: for c = 50 it
        // lies about 20.7 from p.
        const Point3d q = p + a1 * c + a2 * c;
        result.push_back(p + a1 * c);
        result.push_back(q + (p - q) / 1.4142135);
        result.push_back(p + a2 * c);
    }
    result.push_back(points.back());
    points = std::move(result);
}

std::vector<LwVertex> uLineVertices(const Point3d& start, const Point3d& end, double middleHeight,
                                    double unit, bool isometric)
{
    // The three legs add up to E - S. For S (0,0), E (300,200), middle height 100 and unit 1,
    // without the isometric option, the result is (0,0), (0,50), (50,100), (250,100), (300,150),
    // (300,200).
    Vector2d leg1(0.0, middleHeight - start.y);
    Vector2d mid(end.x - start.x, 0.0);
    Vector2d leg2(0.0, end.y - middleHeight);
    bool roundByDefault = true;
    if (isometric) {
        // Shortening both vertical legs by half the width makes the middle leg rise by the full
        // width, hence 45 degrees, with its centre at the middle height. S (0,0), E (200,300) and
        // height 150 give s = 100, vertical legs of 50 and a middle leg of (200,200).
        const double s = mid.x / 2.0;
        leg1 = leg1 - Vector2d(0.0, s);
        leg2 = leg2 - Vector2d(0.0, s);
        mid =
            Vector2d(end.x - leg2.x, end.y - leg2.y) - Vector2d(start.x + leg1.x, start.y + leg1.y);
        roundByDefault = false;
    }
    const double radius = 50.0 * unit;
    // Returns whether the corner is rounded and stores how far the bend reaches along each leg. If
    // either leg is below the radius, the shorter one sets the reach: with unit 1, a leg of 30
    // gives 30, while one of 8 leaves the corner sharp.
    auto bend = [&](const Vector2d& leg, double& length) {
        if (leg.length() < radius || mid.length() < radius) {
            length = std::min(mid.length(), leg.length());
            return length > 10.0 * unit;
        }
        length = radius;
        return roundByDefault;
    };
    double e = 0.0;
    double d = 0.0;
    const bool firstRounded = bend(leg1, e);
    const bool secondRounded = bend(leg2, d);

    // A negative bulge turns clockwise. Going up and then right, or down and then left, is a
    // clockwise turn at the first corner; at the second it is right then down, or left then up.
    const bool firstSameSign = (leg1.y < 0.0 && mid.x < 0.0) || (leg1.y > 0.0 && mid.x > 0.0);
    const double firstBulge = firstSameSign ? -kQuarterBulge : kQuarterBulge;
    const bool secondOpposite = (mid.x < 0.0 && leg2.y > 0.0) || (mid.x > 0.0 && leg2.y < 0.0);
    const double secondBulge = secondOpposite ? -kQuarterBulge : kQuarterBulge;

    std::vector<LwVertex> vertices{vertex(Vector2d())};
    // A rounded corner adds two vertices with the arc between them and a sharp one adds a single
    // vertex, so the line has four to six vertices.
    if (firstRounded) {
        vertices.push_back(vertex(leg1 - unitOf(leg1) * e, firstBulge));
        vertices.push_back(vertex(leg1 + unitOf(mid) * e));
    } else {
        vertices.push_back(vertex(leg1));
    }
    const Vector2d corner = leg1 + mid;
    if (secondRounded) {
        vertices.push_back(vertex(corner - unitOf(mid) * d, secondBulge));
        vertices.push_back(vertex(corner + unitOf(leg2) * d));
    } else {
        vertices.push_back(vertex(corner));
    }
    vertices.push_back(vertex(Vector2d(end.x - start.x, end.y - start.y)));
    return vertices;
}

std::vector<LwVertex> doubleULineVertices(const Point3d& start, const Point3d& end, double y1,
                                          double x1, double y2, double unit)
{
    const Vector2d s(0.0, 0.0);
    const Vector2d k1(0.0, y1 - start.y);
    const Vector2d k2(x1 - start.x, y1 - start.y);
    const Vector2d k3(x1 - start.x, y2 - start.y);
    const Vector2d k4(end.x - start.x, y2 - start.y);
    const Vector2d e(end.x - start.x, end.y - start.y);
    const double c = 50.0 * unit;
    // The last bend shrinks to the final leg so that its arc can't run past E. The other three
    // bends take the full 50 units, so the legs passed in must have room for them.
    const double m = std::min(c, std::abs(end.y - y2));
    // Only the x order of S and E picks the signs, which fit a line that leaves S downwards,
    // climbs at x1 and comes down into E. With S on the left, the first two bends turn
    // counter-clockwise and the last two clockwise.
    const double k = start.x > end.x ? -kQuarterBulge : kQuarterBulge;
    const Vector2d leg1 = unitOf(k1 - s);
    const Vector2d leg2 = unitOf(k2 - k1);
    const Vector2d leg3 = unitOf(k3 - k2);
    const Vector2d leg4 = unitOf(k4 - k3);
    const Vector2d leg5 = unitOf(e - k4);
    return {vertex(s),
            vertex(k1 - leg1 * c, k),
            vertex(k1 + leg2 * c),
            vertex(k2 - leg2 * c, k),
            vertex(k2 + leg3 * c),
            vertex(k3 - leg3 * c, -k),
            vertex(k3 + leg4 * c),
            vertex(k4 - leg4 * m, -k),
            vertex(k4 + leg5 * m),
            vertex(e)};
}

void setULineIsometric(int isometric)
{
    isometricFlag() = isometric;
}

int uLineIsometric()
{
    return isometricFlag();
}

// Stays in force for U-lines and double U-lines alike until clearLineColorOverride is called.
void setLineColorOverride(ObjectId linetypeId, int colorIndex)
{
    lineStyleOverride() = {linetypeId, colorIndex};
}

void clearLineColorOverride()
{
    lineStyleOverride() = {};
}

void buildULine(const Point3d& start, const Point3d& end, double middleHeight, ObjectId layerId,
                std::unique_ptr<host::db::LwPolyline>& slot)
{
    if (!slot)
        slot = std::make_unique<host::db::LwPolyline>();
    // A reused polyline still has the elevation its last move gave it. Without the reset, two
    // builds from a start at z = 10 would end at z = 20.
    slot->setElevation(0.0);
    fill(*slot, uLineVertices(start, end, middleHeight, drawingUnit(), isometricFlag() != 0));
    finishULine(*slot, start, layerId);
}

ObjectId addULine(ObjectId& out, const Point3d& start, const Point3d& end, double middleHeight,
                  ObjectId layerId)
{
    // This changes the module-wide flag for good: a caller that wants isometric lines from
    // buildULine afterwards must set it again.
    setULineIsometric(0);
    std::unique_ptr<host::db::LwPolyline> polyline;
    buildULine(start, end, middleHeight, layerId, polyline);
    out = addShapeToModelSpace(std::move(polyline));
    return out;
}

ObjectId drawDoubleULine(ObjectId& out, const Point3d& start, const Point3d& end, double y1,
                         double x1, double y2, ObjectId layerId)
{
    auto polyline = std::make_unique<host::db::LwPolyline>();
    fill(*polyline, doubleULineVertices(start, end, y1, x1, y2, drawingUnit()));
    finishULine(*polyline, start, layerId);
    out = addShapeToModelSpace(std::move(polyline));
    return out;
}

void makeLwPolyline(const std::vector<Point3d>& points, ObjectId layerId,
                    std::unique_ptr<host::db::LwPolyline>& slot)
{
    // Unlike buildULine, a filled slot is left untouched, so new points need an emptied slot.
    if (slot)
        return;
    slot = std::make_unique<host::db::LwPolyline>();
    for (unsigned i = 0; i < points.size(); ++i)
        slot->addVertexAt(i, Point2d(points[i].x, points[i].y));
    if (!layerId.isNull())
        slot->setLayer(layerId);
}

bool updatePolyline3d(const std::vector<Point3d>& points, ObjectId polylineId)
{
    ObjectPtr<host::db::Polyline3d> polyline(polylineId, host::db::OpenMode::ForWrite);
    // An empty list moves nothing, and the result then only tells whether the polyline could be
    // opened.
    if (!polyline || points.empty())
        return static_cast<bool>(polyline);
    std::size_t next = 0;
    for (ObjectId vertexId : polyline->vertexIds()) {
        ObjectPtr<host::db::Vertex> vertex(vertexId, host::db::OpenMode::ForWrite);
        if (!vertex)
            continue;
        // With five vertices and three points, the last two vertices both land on the third point.
        // A vertex that can't be opened is skipped without using up a point.
        vertex->setPosition(points[std::min(next, points.size() - 1)]);
        ++next;
    }
    for (; next < points.size(); ++next)
        (void)polyline->appendVertex(
            std::make_unique<host::db::Vertex>(points[next], host::db::kVertex3dPolyline));
    return true;
}

ObjectId addPolyline3d(const std::vector<Point3d>& points, ObjectId layerId)
{
    auto polyline = std::make_unique<host::db::Polyline3d>();
    if (!layerId.isNull())
        polyline->setLayer(layerId);
    // The polyline goes into the database while still empty, because updatePolyline3d opens it by
    // id and appends the vertices there.
    const ObjectId id = addShapeToModelSpace(std::move(polyline));
    if (!id.isNull())
        updatePolyline3d(points, id);
    return id;
}

std::vector<Point3d> polyline3dPoints(ObjectId polylineId)
{
    std::vector<Point3d> points;
    ObjectPtr<host::db::Polyline3d> polyline(polylineId);
    if (!polyline)
        return points;
    const std::vector<ObjectId> vertexIds = polyline->vertexIds();
    // The ids are already copied, so the polyline needn't stay open while its vertices are read.
    polyline.close();
    for (ObjectId vertexId : vertexIds) {
        ObjectPtr<host::db::Vertex> vertex(vertexId);
        if (vertex)
            points.push_back(vertex->position());
    }
    return points;
}

std::pair<Point3d, Point3d> firstSegmentOfPoints(const std::vector<Point3d>& points)
{
    // An empty list gives two default points, which a caller can't tell from a real segment of no
    // length.
    if (points.empty())
        return {};
    if (points.size() < 2)
        return {points[0], points[0]};
    return {points[0], points[1]};
}
