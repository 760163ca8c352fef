// Connecting connection points, objects, manifolds and pipes with connection lines and tees.
#include "plantools/connect/engine/Connecting.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/IsoViews.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/ConnectionJigs.h"
#include "plantools/connect/engine/ConnectionShapes.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/engine/RouteLines.h"
#include "plantools/connect/engine/internal/ConnectSettings.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>

using namespace ConnTypes;
using namespace plantools::connect::detail;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// One degree: rows and pipes that differ by less count as parallel or perpendicular.
constexpr double kOneDegree = 0.017453292519943295;
// Mixed, waste and rain water and ventilation: the media drained in rows.
constexpr int kRowMedia = 6592;

bool isSchemeLike(int type)
{
    return type == kScheme || type == kIso45;
}

// The store of the engine's services takes precedence over the global one. The callers test the
// result for null and then work with their own defaults.
TARVEXVARS* settingsOf(const CConnEngine& engine)
{
    if (ConnEngineServices* services = engine.services())
        if (TARVEXVARS* store = services->settings())
            return store;
    return GetTarvexVarsPtr();
}

// The type is read from the settings on each call, separately from m_drawingType, which other
// methods here use. Without a settings store it is INT_MAX, so the switches over the type take
// their default branch and no line is drawn.
int drawingTypeOf(const CConnEngine& engine)
{
    TARVEXVARS* settings = settingsOf(engine);
    return settings ? settings->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX) : INT_MAX;
}

int genericCount(const AttrArray& points)
{
    int count = 0;
    for (const tAttrData& point : points)
        if (point.medium & kGenericPoint)
            ++count;
    return count;
}

// The index of the stored point in the list; -1 when none is stored or the list lacks it.
int indexOfStored(const AttrArray& points, const tAttrData& stored)
{
    // A point with neither an attribute nor a framework connection means that nothing was stored.
    if (stored.attributeId.isNull() && stored.connection == nullptr)
        return -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Framework points have no attribute id to compare, so they are recognised by their
        // position among the points that lack one too. Points with an attribute are compared by
        // its id alone, wherever they lie.
        const bool same =
            stored.attributeId.isNull()
                ? points[i].attributeId.isNull() && points[i].position.isEqualTo(stored.position)
                : points[i].attributeId == stored.attributeId;
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

// When the stored point is not in the list, the list stays as it is and the caller goes on with
// all its candidates. This happens, for instance, when the point is no longer free.
void cutToStored(AttrArray& points, const tAttrData& stored)
{
    const int index = indexOfStored(points, stored);
    if (index >= 0)
        points = AttrArray{points[static_cast<std::size_t>(index)]};
}

std::string blockNameOf(ObjectId id)
{
    ObjectPtr<host::db::BlockReference> reference(id);
    return reference ? reference->blockName() : std::string();
}

std::string layerNameOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id);
    return entity ? entity->layer() : std::string();
}

// The point of the segment's line straight above or below the point (same x).
Point3d projectAlongY(const Point3d& point, const tPipeSegment& segment)
{
    const double dx = segment.end.x - segment.start.x;
    if (std::abs(dx) < 1e-12)
        return host::geom::Line3d(segment.start, segment.end).closestPointTo(point);
    const double t = (point.x - segment.start.x) / dx;
    return segment.start + (segment.end - segment.start) * t;
}

// Unlike projectAlongY, this stays between the segment's ends: a foot beyond an end gives that
// end.
Point3d closestOnSegment(const tPipeSegment& segment, const Point3d& point)
{
    return host::geom::LineSeg3d(segment.start, segment.end).closestPointTo(point);
}

// A line leaves a connector box at its far side, never at the component's own point inside it,
// also where a box already standing there faces away: the box's points at the component's point
// go, unless nothing else is left.
void dropOwnPoint(AttrArray& boxPoints, const Point3d& own)
{
    const auto isOwn = [&](const tAttrData& p) { return p.position.isEqualTo(own); };
    if (!std::all_of(boxPoints.begin(), boxPoints.end(), isOwn))
        std::erase_if(boxPoints, isOwn);
}

// Where a connector box already stands at a boxed point of an object, the object's free points
// are the box's; the one at the object's point inside the box goes, unless nothing else is left,
// so that the line leaves from the box's far side.
void dropPointsInsideBoxes(const AttrArray& objectPoints, AttrArray& free)
{
    for (const tAttrData& boxed : objectPoints) {
        if (!boxed.viaBox)
            continue;
        // The comparison of ids spares the boxed point itself when it is in the free list; what
        // goes is another point at the same place, such as the near point of the box.
        const auto inside = [&](const tAttrData& p) {
            return p.attributeId != boxed.attributeId && p.position.isEqualTo(boxed.position);
        };
        // The test is repeated for each boxed point, so a list that held points keeps at least one
        // after each pass. On an empty list all_of is true and nothing is erased.
        if (!std::all_of(free.begin(), free.end(), inside))
            std::erase_if(free, inside);
    }
}

// Where a connection line from the point ends on the pipe (T), and the pipe's segment there, as
// the drawing type draws it: at the point picked for a flexible line in a scheme; at the foot of
// the point in a scheme (in mode 0 the pipe's point at the point's x), straight along Y in an
// isometric one; at the foot of the point picked in a plan or 3D drawing. Nothing when the pipe
// has no segment there or the type draws no line.
std::optional<Point3d> lineTarget(int mode, bool flexible, int type, const Point3d& point,
                                  ObjectId pipeId, const Point3d& picked, tPipeSegment& segment)
{
    // `segment` is a second result: drawConnectionToPipe takes the pipe's direction from it to
    // choose and turn the tee. It is meaningful only when a target is returned.
    Point3d onPipe;
    if (mode != 0) {
        if (!getPipeSegmentAtPoint(pipeId, picked, segment))
            return std::nullopt;
    } else {
        if (!getPolylinePointAtX(pipeId, point, onPipe))
            return std::nullopt;
        // The segment that holds the target; callers in mode 0 draw schemes, which need no more.
        if (!getPipeSegmentAtPoint(pipeId, onPipe, segment))
            segment = {onPipe, onPipe};
    }
    switch (type) {
    case kScheme:
        if (flexible)
            return picked;
        // The two modes give different places on a sloping pipe. For a pipe from (0,0) to (10,5)
        // and a point at (4,10), mode 0 gives (4,2), straight below the point, while the other
        // modes give the perpendicular foot (7.2,3.6).
        return mode != 0 ? closestOnSegment(segment, point) : onPipe;
    case kIso45:
        return flexible ? picked : projectAlongY(point, segment);
    case kPlan:
    case kThreeD:
        return closestOnSegment(segment, picked);
    default:
        return std::nullopt;
    }
}

// The plan angle in which a connector box at the point faces where its line meets the pipe, so
// that the box's far point is the one the line leaves from; a quarter turn (the box's usual
// direction) when that lies straight above or below.
double boxAngleTowards(const Point3d& point, const std::optional<Point3d>& target)
{
    constexpr double kQuarterTurn = std::numbers::pi / 2.0;
    if (!target)
        return kQuarterTurn;
    const double dx = target->x - point.x;
    const double dy = target->y - point.y;
    // The distance is measured in plan, so a target that differs only in height counts as straight
    // above or below. Without this test atan2 would get two values near zero and give a chance
    // direction.
    if (std::hypot(dx, dy) <= host::geom::Tol::global().equalPoint())
        return kQuarterTurn;
    return std::atan2(dy, dx);
}

// Leads the end of the connection line onto the tee's branch point.
void leadOntoPoint(ObjectId lineId, const Point3d& point)
{
    if (ObjectPtr<host::db::LwPolyline> polyline(lineId, OpenMode::ForWrite); polyline) {
        // The count is unsigned, so the test for vertices must come before subtracting one. Only x
        // and y are passed on, because a light polyline's vertices are flat and its height belongs
        // to the whole entity.
        if (polyline->numVerts() > 0)
            (void)polyline->setPointAt(polyline->numVerts() - 1,
                                       host::geom::Point2d(point.x, point.y));
        return;
    }
    std::vector<ObjectId> vertices;
    if (ObjectPtr<host::db::Polyline3d> polyline(lineId); polyline)
        vertices = polyline->vertexIds();
    if (vertices.size() < 2)
        return;
    ObjectPtr<host::db::Vertex> vertex(vertices[vertices.size() - 2], OpenMode::ForWrite);
    if (vertex)
        vertex->setPosition(point);
}

// Turns the tee about its insertion point: X along the pipe, Z = d1 x (-d2), Y = Z x X.
void alignTee(ObjectId teeId, const Point3d& at, const Vector3d& pipeDirection,
              const Vector3d& connectionDirection)
{
    Vector3d x = pipeDirection;
    Vector3d z = x.crossProduct(-connectionDirection);
    if (x.length() <= 0.0 || z.length() <= 1e-12)
        return;
    x = x.normal();
    z = z.normal();
    const Vector3d y = z.crossProduct(x);
    ObjectPtr<host::db::BlockReference> tee(teeId, OpenMode::ForWrite);
    if (!tee)
        return;
    // The right-hand factor acts first: it moves the insertion point to the origin, then the
    // alignment turns the axes and puts the tee back at `at`. In the other order the tee would be
    // turned about the drawing's origin and moved away from the pipe.
    const host::geom::Matrix3d align = host::geom::Matrix3d::alignCoordSys(at, x, y, z) *
                                       host::geom::Matrix3d::translation(Point3d::kOrigin - at);
    (void)tee->transformBy(align);
}

// The user's choice of a point of each list, first of the first; false when one is missing.
bool choosePair(CConnEngine& engine, const AttrArray& first, const AttrArray& second, int& i,
                int& j)
{
    // The range test covers a negative answer as well as an index outside the list. If the first
    // choice fails the second is not asked for, so neither index may be used after false.
    i = engine.chooseConnection(first, kAnyMedium);
    if (i < 0 || i >= static_cast<int>(first.size()))
        return false;
    j = engine.chooseConnection(second, kAnyMedium);
    return j >= 0 && j < static_cast<int>(second.size());
}

} // namespace

// Works on light polylines only; for other entities, or an x outside the pipe, it returns false
// and leaves `out` alone. The first segment in vertex order that spans the x wins, and arcs are
// treated as straight between their vertices.
bool getPolylinePointAtX(ObjectId polylineId, const Point3d& point, Point3d& out)
{
    ObjectPtr<host::db::LwPolyline> polyline(polylineId);
    if (!polyline)
        return false;
    for (unsigned i = 0; i + 1 < polyline->numVerts(); ++i) {
        const Point3d a = polyline->getPoint3dAt(i);
        const Point3d b = polyline->getPoint3dAt(i + 1);
        const double lo = std::min(a.x, b.x);
        const double hi = std::max(a.x, b.x);
        // Segments running straight along Y are passed over, since the interpolation below would
        // divide by zero.
        if (point.x < lo || point.x > hi || a.x == b.x)
            continue;
        out = a + (b - a) * ((point.x - a.x) / (b.x - a.x));
        return true;
    }
    return false;
}

ObjectId getLayerOfEntity(ObjectId& out, ObjectId entityId, ObjectId fallback)
{
    ObjectPtr<host::db::Entity> entity(entityId);
    out = entity ? entity->layerId() : fallback;
    return out;
}

// Joins two points, going through a connector box at a point that needs one. Each side becomes a
// list of candidates: the point itself, or the points of its box. The nearest pair of the two
// lists is then joined by the line that mode and drawing type call for. `out` is null when nothing
// was drawn. The heights and `x2` matter in mode 0 only.
ObjectId CConnEngine::connectTwoConnections(ObjectId& out, const tAttrData& a, const tAttrData& b,
                                            double height, ObjectId layerId, double x2,
                                            double secondHeight)
{
    out = ObjectId();
    // Ids are compared, not positions, so two points that both lack an attribute count as the same
    // and are not joined.
    if (a.attributeId == b.attributeId)
        return out;
    auto candidates = [&](const tAttrData& point) {
        AttrArray list;
        if (!point.viaBox) {
            list.push_back(point);
            return list;
        }
        double rotation = 0.0;
        // The box follows the rotation of the component that owns the attribute, or stands
        // unrotated when that cannot be read. If no box comes about, the list stays empty, no pair
        // is found and nothing is drawn.
        if (!getAttributeOwnerRotation(point.attributeId, rotation))
            rotation = 0.0;
        ObjectId box;
        getConnectorBox(box, point, rotation, layerId);
        if (!box.isNull())
            getConnections(box, kAllWater, false, list);
        dropOwnPoint(list, point.position);
        return list;
    };
    const AttrArray first = candidates(a);
    const AttrArray second = candidates(b);
    int i = -1;
    int j = -1;
    if (!findNearestConnectionPair(first, second, i, j))
        return out;
    const tAttrData& pa = first[static_cast<std::size_t>(i)];
    const tAttrData& pb = second[static_cast<std::size_t>(j)];

    if (m_mode != 0) {
        if (isSchemeLike(m_drawingType)) {
            if (m_flexibleLine)
                drawConnectionPolyline(out, pa.position, pb.position, layerId, 1);
            else
                runULineJig(out, pa.position, pb.position, layerId,
                            m_drawingType == kIso45 && !isIsoLeftView() ? 1 : 0);
        } else if (m_drawingType == kPlan || m_drawingType == kThreeD) {
            drawConnectionPolyline(out, pa.position, pb.position, layerId, m_flexibleLine ? 0 : 1);
        } else {
            return out;
        }
    } else if (x2 != 0.0 || secondHeight != 0.0) {
        drawDoubleULine(out, pa.position, pb.position, height, x2, secondHeight, layerId);
    } else {
        addULine(out, pa.position, pb.position, height, layerId);
    }
    if (!out.isNull()) {
        // The points marked are the ends of the line. Behind a connector box these are the box's
        // points, not the component's own, so a caller that needs those marked must do it itself.
        setConnectionUsed(pa, 1);
        setConnectionUsed(pb, 1);
    }
    return out;
}

// Chooses one free point on each object and leaves the drawing to connectTwoConnections. An object
// without free points that is a manifold is handed to connectObjectToManifold, which can add a
// socket. The line runs from `a` to `b` in either case.
ObjectId CConnEngine::connectObjects(ObjectId& out, ObjectId a, ObjectId b, int mask, double height,
                                     ObjectId layerId)
{
    out = ObjectId();
    if (a == b)
        return out;
    if (m_mode == 0) {
        auto qualifies = [&](ObjectId id) {
            const int objectMask = getObjectMediumMask(id);
            // An object whose mask is exactly the generic bit qualifies for whatever medium is
            // asked for; with further bits it must share one with the mask.
            return objectMask == kGenericPoint || (objectMask & mask) != 0;
        };
        if (!qualifies(a) || !qualifies(b))
            return out;
    }
    AttrArray first;
    getFreeConnections(a, mask, hasOnlyGenericPoints(a), first);
    // The flag tells which side the manifold is on, so that the line still starts at `a`; the call
    // for `b` below passes false for the same reason.
    if (first.empty() && isManifoldBlock(a))
        return connectObjectToManifold(out, a, b, true, mask, height, layerId);
    AttrArray second;
    getFreeConnections(b, mask, hasOnlyGenericPoints(b), second);
    if (second.empty() && isManifoldBlock(b))
        return connectObjectToManifold(out, b, a, false, mask, height, layerId);
    // The full point lists are needed here, because a boxed point that is already used is missing
    // from the free list but still tells where a box stands. The pointers let the loop shorten
    // `first` and `second` in place.
    for (const auto& [id, free] : {std::pair{a, &first}, std::pair{b, &second}}) {
        AttrArray own;
        getConnections(id, mask, hasOnlyGenericPoints(id), own);
        dropPointsInsideBoxes(own, *free);
    }

    int i = -1;
    int j = -1;
    bool nearest = m_mode == 0;
    if (m_mode != 0 && isSchemeLike(m_drawingType)) {
        cutToStored(first, m_firstPoint);
        cutToStored(second, m_secondPoint);
        // In a scheme the points picked earlier narrow the lists first, then the nearest pair is
        // taken. The user is asked for a ring line, or when a list still holds three or more
        // generic points: four generic points with none stored lead to a question, while a stored
        // one among them cuts the list to one and settles it.
        nearest = mask != kRingLine && (first.size() < 2 || genericCount(first) <= 2) &&
                  (second.size() < 2 || genericCount(second) < 3);
    }
    if (nearest) {
        if (!findNearestConnectionPair(first, second, i, j))
            return out;
    } else if (!choosePair(*this, first, second, i, j)) {
        return out;
    }
    connectTwoConnections(out, first[static_cast<std::size_t>(i)],
                          second[static_cast<std::size_t>(j)], height, layerId, 0.0, 0.0);
    if (!out.isNull() && m_mode == 0) {
        ObjectId boxes;
        // The sizes are those of the free lists before the line was drawn, so the block's two
        // boxes are joined only when both its points were still free.
        if (first.size() == 2 && blockNameOf(a) == "S_63")
            connectBoxesOfTwoPointBlock(boxes, a, mask, height, layerId);
        if (second.size() == 2 && blockNameOf(b) == "S_63")
            connectBoxesOfTwoPointBlock(boxes, b, mask, height, layerId);
    }
    return out;
}

// Works like connectObjects but may add a socket to the manifold, and does not narrow the lists to
// the points picked earlier. In mode 0 both objects must share a bit with the mask.
ObjectId CConnEngine::connectObjectToManifold(ObjectId& out, ObjectId manifold, ObjectId other,
                                              bool manifoldFirst, int mask, double height,
                                              ObjectId layerId)
{
    out = ObjectId();
    if (manifold == other)
        return out;
    if (m_mode == 0 &&
        ((getObjectMediumMask(manifold) & mask) == 0 || (getObjectMediumMask(other) & mask) == 0))
        return out;
    AttrArray manifoldPoints;
    AttrArray otherPoints;
    getFreeConnections(manifold, mask, hasOnlyGenericPoints(manifold), manifoldPoints);
    getFreeConnections(other, mask, hasOnlyGenericPoints(other), otherPoints);
    // The points have to be read again after a socket is added, since the list above was taken
    // before it existed.
    if (manifoldPoints.empty() && addManifoldSocket(manifold))
        getFreeConnections(manifold, mask, hasOnlyGenericPoints(manifold), manifoldPoints);
    // The references restore the caller's order, which decides where the line starts and which
    // object's point the user is asked for first.
    const AttrArray& first = manifoldFirst ? manifoldPoints : otherPoints;
    const AttrArray& second = manifoldFirst ? otherPoints : manifoldPoints;

    int i = -1;
    int j = -1;
    if (m_mode != 0 && (!isSchemeLike(m_drawingType) || mask == kRingLine)) {
        if (!choosePair(*this, first, second, i, j))
            return out;
    } else if (!findNearestConnectionPair(first, second, i, j)) {
        return out;
    }
    connectTwoConnections(out, first[static_cast<std::size_t>(i)],
                          second[static_cast<std::size_t>(j)], height, layerId, 0.0, 0.0);
    if (!out.isNull() && m_mode == 0 && second.size() == 2 && blockNameOf(other) == "S_63") {
        ObjectId boxes;
        connectBoxesOfTwoPointBlock(boxes, other, mask, height, layerId);
    }
    return out;
}

// Joins the two connector boxes of one block to each other. Both points must lead through a box: a
// side without one leaves its list empty, so no pair is found and nothing is drawn. Points already
// in use count too, since the whole list is read, not the free one.
ObjectId CConnEngine::connectBoxesOfTwoPointBlock(ObjectId& out, ObjectId blockId, int mask,
                                                  double height, ObjectId layerId)
{
    out = ObjectId();
    AttrArray points;
    getConnections(blockId, mask, false, points);
    if (points.size() != 2)
        return out;
    AttrArray boxPoints[2];
    for (std::size_t k = 0; k < 2; ++k) {
        if (!points[k].viaBox)
            continue;
        ObjectId box;
        getConnectorBox(box, points[k], 0.0, layerId);
        if (!box.isNull())
            getConnections(box, kAllWater, false, boxPoints[k]);
    }
    int i = -1;
    int j = -1;
    if (!findNearestConnectionPair(boxPoints[0], boxPoints[1], i, j))
        return out;
    connectTwoConnections(out, boxPoints[0][static_cast<std::size_t>(i)],
                          boxPoints[1][static_cast<std::size_t>(j)], height, layerId, 0.0, 0.0);
    // connectTwoConnections was given the boxes' points and marked those; the block's own two
    // points are marked here.
    setConnectionUsed(points[0], 1);
    setConnectionUsed(points[1], 1);
    return out;
}

// Picks the point of the object from which the line to the pipe starts and passes it on. In plan
// and 3D drawings outside mode 0 the user chooses it; otherwise the point nearest to the pipe is
// taken, after narrowing to the stored point when the mode is not 0.
ObjectId CConnEngine::connectObjectToPipe(ObjectId& out, ObjectId objectId, ObjectId pipeId,
                                          int mask, const Point3d& picked, ObjectId layerId)
{
    out = ObjectId();
    if (m_mode == 0 && !matchesMedium(mask, getObjectMediumMask(objectId), true, true))
        return out;
    AttrArray points;
    getFreeConnections(objectId, mask, hasOnlyGenericPoints(objectId), points);
    // A manifold without a free point gets a new socket, and its points are then read again so
    // that the socket is among them.
    if (points.empty() && isManifoldBlock(objectId) && addManifoldSocket(objectId))
        getFreeConnections(objectId, mask, hasOnlyGenericPoints(objectId), points);
    AttrArray own;
    getConnections(objectId, mask, hasOnlyGenericPoints(objectId), own);
    dropPointsInsideBoxes(own, points);

    int index = -1;
    if (m_mode != 0 && !isSchemeLike(m_drawingType)) {
        index = chooseConnection(points, kAnyMedium);
        if (index < 0 || index >= static_cast<int>(points.size()))
            return out;
    } else {
        if (m_mode != 0)
            cutToStored(points, m_firstPoint);
        Point3d onCurve;
        // The position found on the curve is not used further; drawConnectionToPipe works out the
        // target by the rules of the drawing type.
        if (!findConnectionNearestToCurve(points, pipeId, index, onCurve))
            return out;
    }
    return connectConnectionToPipe(out, points[static_cast<std::size_t>(index)], pipeId, picked,
                                   layerId);
}

ObjectId CConnEngine::connectConnectionToPipe(ObjectId& out, const tAttrData& point,
                                              ObjectId pipeId, const Point3d& picked,
                                              ObjectId layerId)
{
    out = ObjectId();
    AttrArray candidates;
    if (point.viaBox) {
        ObjectId box;
        tPipeSegment segment;
        // The target is needed before the box exists, because the box has to face it.
        // drawConnectionToPipe works it out again from the box's far point, where the line really
        // starts.
        const std::optional<Point3d> target =
            lineTarget(m_mode, m_flexibleLine != 0, drawingTypeOf(*this), point.position, pipeId,
                       picked, segment);
        getConnectorBox(box, point, boxAngleTowards(point.position, target), layerId);
        if (!box.isNull())
            getConnections(box, kAllWater, false, candidates);
        dropOwnPoint(candidates, point.position);
    } else {
        candidates.push_back(point);
    }
    int index = -1;
    Point3d onCurve;
    // When no box came about the list is empty, so the method ends here without a line.
    if (!findConnectionNearestToCurve(candidates, pipeId, index, onCurve))
        return out;
    return drawConnectionToPipe(out, candidates[static_cast<std::size_t>(index)], pipeId, picked,
                                layerId);
}

// Draws the line from a point whose box is already settled, then sets a tee on the pipe: insert,
// turn, lead the line onto its branch, cut the pipe. These steps build on one another and must
// keep their order. `out` is the line, and it stays the result when the tee cannot be inserted.
ObjectId CConnEngine::drawConnectionToPipe(ObjectId& out, const tAttrData& point, ObjectId pipeId,
                                           const Point3d& picked, ObjectId layerId)
{
    out = ObjectId();
    const Point3d& p = point.position;
    TARVEXVARS* settings = settingsOf(*this);
    const int type = drawingTypeOf(*this);
    tPipeSegment segment;
    const std::optional<Point3d> found =
        lineTarget(m_mode, m_flexibleLine != 0, type, p, pipeId, picked, segment);
    if (!found)
        return out;
    const Point3d target = *found;
    bool isometricTee = false;
    switch (type) {
    case kScheme:
        if (m_flexibleLine) {
            drawConnectionPolyline(out, p, target, layerId, 1);
        } else {
            std::unique_ptr<host::db::LwPolyline> line;
            makeLwPolyline({p, target}, layerId, line);
            // The database takes over the polyline by the move. Without a working database the
            // line is dropped and `out` stays null, which ends the method below.
            if (host::db::Database* database = host::db::workingDatabase())
                if (auto added = database->appendToModelSpace(std::move(line)))
                    out = *added;
        }
        break;
    case kIso45:
        if (m_flexibleLine) {
            drawConnectionPolyline(out, p, target, layerId, 1);
        } else {
            // The id of the new line is read from the engine's list of created entities. Comparing
            // the sizes avoids taking an older entity for it, or calling back() on an empty list,
            // when nothing was added.
            const std::size_t before = takeCreatedIds(false).size();
            addRouteLinesOnLayer(*this, {p, target}, layerId);
            if (takeCreatedIds(false).size() > before)
                out = takeCreatedIds(false).back();
            const Vector3d along = segment.end - segment.start;
            // A pipe that does not run along X gets the isometric tee drawing, which is left
            // unturned below.
            isometricTee = !along.isParallelTo(Vector3d::kXAxis);
        }
        break;
    case kPlan:
    case kThreeD:
        drawConnectionPolyline(out, p, target, layerId, m_flexibleLine ? 0 : 1);
        break;
    default:
        return out;
    }
    if (out.isNull())
        return out;
    setConnectionUsed(point, 1);

    std::string folder = m_services ? m_services->dataFolder() : std::string();
    // The folder is joined without a separator, so the services must deliver it with one at its
    // end.
    const std::string file =
        folder + "Fittings\\" + (isometricTee ? "FIT_TF_ISO45.dwg" : "FIT_TF.dwg");
    const double unit = settings ? settings->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    const double fitScale = settings ? settings->getDouble("FITSCALE", 2, 1.0) : 1.0;
    // Values of 1e300 and more, and values that are not numbers, fail the comparison and count as
    // 1. A FITSCALE of 0.5 with a drawing unit of 10 inserts the tee at scale 5.
    const double scale = (fitScale < 1e300 ? fitScale : 1.0) * (unit < 1e300 ? unit : 1.0);
    ObjectId pipeLayer;
    // The tee goes onto the pipe's layer; the connection line's layer serves only when the pipe
    // cannot be opened.
    getLayerOfEntity(pipeLayer, pipeId, layerId);
    std::string layerName;
    {
        ObjectPtr<host::db::SymbolTableRecord> layer(pipeLayer);
        if (layer)
            layerName = layer->name();
    }
    const ObjectId tee = TarvexInsert(CString(file), target, 0.0, {scale, scale, scale},
                                      Vector3d::kZAxis, CString(layerName), "*Model_Space");
    if (tee.isNull())
        return out;

    tPipeSegment connectionSegment;
    // The tee was inserted with rotation 0, so its axes are still the drawing's, as alignTee
    // expects.
    if (!isometricTee && getPipeSegmentAtPoint(out, target, connectionSegment))
        alignTee(tee, target, segment.end - segment.start,
                 connectionSegment.end - connectionSegment.start);

    tAttrData branch;
    // The branch point is looked up after the turn, because turning the tee moves it; read
    // earlier, it would lead the line to the wrong place.
    if (findConnectionByTag(tee, "P2", branch)) {
        leadOntoPoint(out, branch.position);
        setConnectionUsed(branch, 1);
    }
    tAttrData p1;
    tAttrData p3;
    // Outside mode 0 the pipe gives way to the tee between its two run ends, P1 and P3. If the
    // direct cut fails, the pipe is broken at the block instead. A piece split off is recorded as
    // created, like the tee below.
    if (m_mode != 0 && findConnectionByTag(tee, "P1", p1) && findConnectionByTag(tee, "P3", p3)) {
        ObjectId piece;
        if (!cutCurveBetween(pipeId, p1.position, p3.position, piece)) {
            std::string brokenLayer;
            breakPipesAtBlock(tee, pipeId, brokenLayer);
        } else if (!piece.isNull()) {
            recordCreated(piece);
        }
    }
    if (settings && settings->getInt("FITSTATE", 1, 0) != 0 && m_services)
        m_services->drawFittingMarker(tee);
    recordCreated(tee);
    return out;
}

// Leads a straight row of objects into a pipe at right angles, with a bevel at the corner. The ids
// must come in row order with the object next to the pipe last. On success `target` describes the
// new row line and its foot on the pipe; on false it is unchanged.
bool CConnEngine::connectRowToPipe(tPipeData& target, const std::vector<ObjectId>& ids)
{
    if (ids.size() < 2 || !matchesMedium(kRowMedia, target.medium, false, false))
        return false;
    std::vector<Point3d> rowPoints;
    for (ObjectId id : ids) {
        AttrArray points;
        getConnections(id, target.medium, false, points);
        // Objects without a point of the medium are skipped, and the first point represents the
        // others. Heights are set to 0 so that the row is judged in plan.
        if (points.empty())
            continue;
        const Point3d& at = points.front().position;
        rowPoints.emplace_back(at.x, at.y, 0.0);
    }
    if (rowPoints.size() < 2)
        return false;
    auto angleBetweenLines = [](const Vector3d& u, const Vector3d& v) {
        const double angle = u.angleTo(v);
        // Folds the angle so that direction does not count: 170 degrees becomes 10, and opposite
        // directions give 0.
        return std::min(angle, std::numbers::pi - angle);
    };
    const Vector3d r = rowPoints.back() - rowPoints[rowPoints.size() - 2];
    for (std::size_t k = 1; k < rowPoints.size(); ++k) {
        const Vector3d step = rowPoints[k] - rowPoints[k - 1];
        // The last step sets the row's direction, and a step more than one degree off it rejects
        // the row. So do two neighbouring objects at the same place.
        if (step.length() <= 0.0 || angleBetweenLines(step, r) > kOneDegree)
            return false;
    }
    tLineSeg pipe;
    if (r.length() <= 0.0 || !pipe.Read(target.pipeId))
        return false;
    const Vector3d along = pipe.m_end - pipe.m_start;
    // The row must meet the pipe at a right angle within one degree: 89.5 degrees passes, 88 does
    // not.
    if (along.length() <= 0.0 ||
        std::abs(angleBetweenLines(r, along) - std::numbers::pi / 2.0) > kOneDegree)
        return false;

    TARVEXVARS* settings = settingsOf(*this);
    double bevel = settings ? settings->getDouble("VXD_FASENFAKTOR", 2, 1.0) : 1.0;
    if (!(bevel < 1e300))
        bevel = 1.0;
    const double k = std::abs(bevel) * target.mediumDimension * m_drawingUnit;
    const Point3d last = rowPoints.back();
    // The foot lies on the pipe's endless line and may be beyond its ends. For a pipe along y = 0,
    // a last point (5,10) reached downwards, k = 2 and a target at (20,0), the foot is (5,0), p1
    // is (5,2) and p2 is (7,0): a bevel of 45 degrees.
    const Point3d foot = pipe.GetLine3d().closestPointTo(last);
    const Point3d p1 = foot - r.normal() * k;
    const Vector3d towardsTarget = target.point - foot;
    // A target exactly at the foot gives no direction along the pipe, so the bevel then ends at
    // the foot itself.
    const Point3d p2 = towardsTarget.length() > 0.0 ? foot + towardsTarget.normal() * k : foot;

    tLineSeg(p1, p2).Draw(CString(layerNameOf(target.pipeId)));
    // A pipe that stops short of the foot has its nearer end moved to the bevel: one from (8,0) to
    // (20,0) then starts at (7,0). A pipe that already passes the foot is not altered.
    if (!pipe.GetLineSeg3d().isOn(foot)) {
        pipe.SetEdgePoint(pipe.GetNearestEdge(foot), p2);
        pipe.Write();
    }
    const std::size_t before = takeCreatedIds(false).size();
    addRouteLinesOnLayer(*this, {p1, last}, target.layerId);
    // The pipe id changes only when a line was really added, so it does not pick up an older
    // entity from the list.
    if (takeCreatedIds(false).size() > before)
        target.pipeId = takeCreatedIds(false).back();
    target.point = foot;
    return true;
}
