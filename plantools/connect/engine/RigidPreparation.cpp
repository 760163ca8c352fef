// The preparation of a component's connection points for the rigid connection.
#include "plantools/connect/engine/RigidPreparation.h"

#include "plantools/app/TextCase.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/engine/PipeSearch.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <limits>

using namespace ConnTypes;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The nearest line to the point within 2000 drawing units; nothing when none qualifies.
std::optional<host::geom::LineSeg3d>
nearestLine(const std::vector<ObjectId>& lines, const Point3d& point,
            const std::optional<host::geom::Vector3d>& excluded, const tRigidComponent& component)
{
    // The search radius scales with the drawing unit: a unit of 0.001 gives a reach of 2.0. The
    // excluded direction is handed on as a pointer, null when there is none.
    const int index =
        findNearestPipe(lines, point, point, component.drawingUnit * 2000.0, 0.0,
                        excluded ? &*excluded : nullptr, component.tolerance, 1, nullptr);
    tLineSeg segment;
    // The index is tested first because a negative one must not reach the subscript; a line that
    // cannot be read counts as none found.
    if (index < 0 || !segment.Read(lines[static_cast<std::size_t>(index)]))
        return std::nullopt;
    return segment.GetLineSeg3d();
}

void setPointText(CConnEngine& engine, tAttrData& point, const char* text)
{
    host::db::ObjectPtr<host::db::Attribute> attribute(point.attributeId,
                                                       host::db::OpenMode::ForWrite);
    if (attribute)
        attribute->setTextString(text);
    // The medium is derived from the new text so that the point in the array agrees with its
    // attribute, and the engine drops what it remembered for that attribute.
    point.medium = engine.getMediumTypeOfLayer(text);
    engine.forgetAttributeMedium(point.attributeId);
}

bool isOccupied(CConnEngine& engine, const tAttrData& point, const std::vector<ObjectId>& lines,
                const std::vector<ObjectId>& blocks, double tolerance)
{
    return engine.isConnectionOccupied(point, lines, blocks, {}, 0, tolerance) != 0;
}

} // namespace

// Nothing is written until both pipes and both points are settled, so each return of 0 leaves
// points and attributes as they were.
int assignConsumerPoints(CConnEngine& engine, const tRigidComponent& component, AttrArray& points,
                         const std::vector<ObjectId>& lines)
{
    if (component.blockName != "H_1105" && component.blockName != "K_CONSUMER")
        return 0;
    if (findConnectionOfMedium(points, kFlow, 0) >= 0)
        return 0;
    // Of the two names let through above, only "K_CONSUMER" starts with K, so "H_1105" takes the
    // heating texts.
    const bool cooling = !component.blockName.empty() && component.blockName.front() == 'K';
    std::vector<ObjectId> flowLines;
    std::vector<ObjectId> returnLines;
    filterLinesByMedium(lines, cooling ? "VLK" : "VL", flowLines);
    filterLinesByMedium(lines, cooling ? "RLK" : "RL", returnLines);
    const auto flow =
        nearestLine(flowLines, component.reference, component.excludedDirection, component);
    const auto ret =
        nearestLine(returnLines, component.reference, component.excludedDirection, component);
    if (!flow || !ret)
        return 0;
    // The point is chosen by its distance to the foot of the reference point on the pipe, not to
    // the pipe as a whole.
    int flowIndex =
        CConnEngine::findNearestConnection(points, flow->closestPointTo(component.reference));
    int returnIndex =
        CConnEngine::findNearestConnection(points, ret->closestPointTo(component.reference));
    if (flowIndex < 0 || returnIndex < 0)
        return 0;
    // One point cannot be both flow and return, so a shared index is replaced by a fixed pair: 0
    // or 1 gives 2 and 3, a higher one gives 0 and 1.
    if (flowIndex == returnIndex) {
        const bool low = flowIndex < 2;
        flowIndex = low ? 2 : 0;
        returnIndex = low ? 3 : 1;
    }
    // The fixed pair may not exist: with two points and both feet nearest to point 0, the indexes
    // become 2 and 3 and the component is left alone.
    if (static_cast<std::size_t>(std::max(flowIndex, returnIndex)) >= points.size())
        return 0;
    // The texts for cooling points, "VK" and "RK", differ from the keys "VLK" and "RLK" that
    // filter the lines.
    setPointText(engine, points[static_cast<std::size_t>(flowIndex)], cooling ? "VK" : "VL");
    setPointText(engine, points[static_cast<std::size_t>(returnIndex)], cooling ? "RK" : "RL");
    return 1;
}

int markOccupiedPoints(CConnEngine& engine, AttrArray& points, const std::vector<ObjectId>& lines,
                       const std::vector<ObjectId>& blocks, double tolerance)
{
    if (points.size() <= 4)
        return 0;
    int count = 0;
    for (tAttrData& point : points) {
        if (isOccupied(engine, point, lines, blocks, tolerance)) {
            // The point stays in the array, so indexes remain valid; the count also includes
            // points whose flag was 0 before.
            point.free = 0;
            ++count;
        }
    }
    return count;
}

// Changes the array in place, so indexes into it from before the call no longer hold. The medium
// of the front point, after the manifold and "DOSE" steps, decides whether the repeated medium or
// the cold and warm water is ordered.
void reorderPickedPoints(CConnEngine& engine, const tRigidComponent& component, AttrArray& points,
                         const std::vector<ObjectId>& lines, const std::vector<ObjectId>& blocks)
{
    if (points.empty())
        return;
    if (isManifoldBlockName(component.blockName)) {
        const int water = findConnectionOfMedium(points, kAllWater, 0);
        if (water >= 0) {
            // Copied first, since erasing shifts the later points over this place.
            const tAttrData moved = points[static_cast<std::size_t>(water)];
            points.erase(points.begin() + water);
            points.push_back(moved);
        }
    }
    if (upperText(component.blockName) == "DOSE") {
        const int generic = findConnectionOfMedium(points, kGenericPoint, 0);
        if (generic >= 0)
            points.erase(points.begin() + generic);
    }
    // Removing the generic point may have emptied the array, and front() below needs a point.
    if (points.empty())
        return;

    // The distance from a point to its nearest line; infinite without one.
    auto lineDistance = [&](const tAttrData& point,
                            const std::optional<host::geom::Vector3d>& excluded) {
        const auto line = nearestLine(lines, point.position, excluded, component);
        return line ? line->distanceTo(point.position) : std::numeric_limits<double>::infinity();
    };

    const EPipeType first = points.front().medium;
    if ((first == kGenericPoint || first == kAllWater) &&
        findConnectionOfMedium(points, first, 1) >= 0) {
        // Both positions are read before the occupied points are erased, as either of the two may
        // be among them.
        const Point3d firstPosition = points.front().position;
        const Point3d nextPosition =
            points[static_cast<std::size_t>(findConnectionOfMedium(points, first, 1))].position;
        std::erase_if(points, [&](const tAttrData& point) {
            return isOccupied(engine, point, lines, blocks, component.tolerance.equalPoint());
        });
        // Pipes are searched with the direction between the first two points of the medium
        // excluded; points at the same place give no direction, so nothing is excluded.
        std::optional<host::geom::Vector3d> direction;
        if (!(nextPosition - firstPosition).isZeroLength())
            direction = (nextPosition - firstPosition).normal();
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].medium != first)
                continue;
            const double distance = lineDistance(points[i], direction);
            // The strict comparison keeps the earlier point on a tie and never picks one without a
            // line, whose distance is infinite.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        // With 0 the nearest point already leads, and with -1 none was found; both leave the order
        // alone.
        if (best > 0) {
            const tAttrData moved = points[static_cast<std::size_t>(best)];
            points.erase(points.begin() + best);
            points.insert(points.begin(), moved);
        }
        return;
    }

    const bool cold = std::count_if(points.begin(), points.end(), [](const tAttrData& point) {
                          return matchPipeType(point.medium, kColdWater, false);
                      }) >= 2;
    const bool flow = std::any_of(points.begin(), points.end(), [](const tAttrData& point) {
        return matchPipeType(point.medium, kFlow, false);
    });
    // Only components with at least two cold water points and no flow point are reordered here.
    if (!cold || flow)
        return;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].medium != kColdWater)
            continue;
        const double distance = lineDistance(points[i], std::nullopt);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    if (best < 0)
        return;
    // Moving the cold point to the front shifts the points before it by one and leaves those after
    // it in place, so the search for its warm point can start at best + 1.
    const tAttrData coldPoint = points[static_cast<std::size_t>(best)];
    points.erase(points.begin() + best);
    points.insert(points.begin(), coldPoint);
    // The warm point that went with the cold one follows it.
    const int warm = findConnectionOfMedium(points, kWarmWater, best + 1);
    // With cold, warm, cold, warm and best 2, the warm point at 3 moves to 1, and the first pair
    // follows behind. A warm point already at 1 needs no move.
    if (warm > 1) {
        const tAttrData warmPoint = points[static_cast<std::size_t>(warm)];
        points.erase(points.begin() + warm);
        points.insert(points.begin() + 1, warmPoint);
    }
}
