#include "platform/archlink/ArchLink.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace archlink {
namespace {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// How far from a wall line a pick still hits it, and how close counts as the same point.
constexpr double kPickDistance = 1.0;
constexpr double kParallel = 1e-6;

struct WallLine {
    ObjectId id;
    LineSeg3d line; // laid into the plan
};

Point3d plan(Point3d p)
{
    p.z = 0.0;
    return p;
}

// The ids of the entities passing the filter, each once.
std::vector<ObjectId> select(const host::db::resbuf* filter)
{
    std::vector<ObjectId> ids;
    host::db::ads_name ss{};
    if (host::editor::acedSSGet("_X", nullptr, nullptr, filter, ss) != host::db::RTNORM)
        return ids;
    int length = 0;
    host::editor::acedSSLength(ss, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{};
        ObjectId id;
        if (host::editor::acedSSName(ss, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0 &&
            std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    host::editor::acedSSFree(ss);
    return ids;
}

// The architecture walls of the blocks asked about, each block's opened once: a wall's outline
// is cleaned up against the walls it is joined to. Given layer masks, only the walls on their
// layers count: the walls of one storey are cleaned up among themselves, and a wall of the
// storey below that stands under a face does not break it.
class BlockWalls {
public:
    explicit BlockWalls(const std::vector<CString>& layerMasks) : m_layerMasks(layerMasks) {}

    const std::vector<AecDbWall>& of(ObjectId wall)
    {
        ObjectId owner;
        if (host::db::ObjectPtr<host::db::Entity> entity(wall); entity.ok())
            owner = entity->ownerId();
        auto found = m_byOwner.find(owner);
        if (found != m_byOwner.end())
            return found->second;
        std::vector<AecDbWall>& walls = m_byOwner[owner];
        std::vector<ObjectId> ids;
        if (host::db::ObjectPtr<host::db::BlockTableRecord> block(owner); block.ok())
            ids = block->entityIds();
        for (const ObjectId id : ids) {
            if (host::db::ObjectPtr<host::db::ArchWall> wall(id); !wall.ok() || !counts(*wall))
                continue;
            AecDbWall opened;
            if (opened.open(id))
                walls.push_back(std::move(opened));
        }
        return walls;
    }

    // The outline the host shows of an architecture wall; none for another entity.
    std::optional<AecDbWall::CleanedOutline> outlineOf(ObjectId id)
    {
        const std::vector<AecDbWall>& walls = of(id);
        const auto wall = std::find_if(walls.begin(), walls.end(),
                                       [id](const AecDbWall& w) { return w.id() == id; });
        if (wall == walls.end())
            return std::nullopt;
        return wall->cleanedOutline(walls);
    }

private:
    bool counts(const host::db::Entity& wall) const
    {
        if (m_layerMasks.empty())
            return true;
        return std::any_of(m_layerMasks.begin(), m_layerMasks.end(), [&](const CString& mask) {
            return host::editor::wcMatch(wall.layer(), mask.str());
        });
    }

    std::vector<CString> m_layerMasks;
    std::map<ObjectId, std::vector<AecDbWall>> m_byOwner;
};

// The wall lines of an entity in the plan: a plan line, or the faces of an architecture wall as
// the host shows them, cleaned up where other walls join it.
void addWallLines(ObjectId id, std::vector<WallLine>& lines, BlockWalls& walls)
{
    auto add = [&](const Point3d& a, const Point3d& b) {
        if (plan(a).distanceTo(plan(b)) > kPickDistance)
            lines.push_back({id, LineSeg3d(plan(a), plan(b))});
    };
    if (host::db::ObjectPtr<host::db::Line> line(id); line.ok()) {
        add(line->start(), line->end());
        return;
    }
    if (const auto outline = walls.outlineOf(id))
        for (const LineSeg3d& face : outline->faces)
            add(face.startPoint(), face.endPoint());
}

// The wall lines on the layers of the masks; the architecture walls among them are cleaned up
// against each other only.
std::vector<WallLine> wallLines(const std::vector<CString>& layerMasks)
{
    std::vector<ObjectId> selected;
    for (const CString& mask : layerMasks) {
        host::db::resbuf* filter =
            host::db::acutBuildList(-4, "<OR", host::db::RTDXF0, "LINE", host::db::RTDXF0,
                                    "AEC_WALL", -4, "OR>", 8, mask.GetString(), 0);
        for (const ObjectId id : select(filter))
            if (std::find(selected.begin(), selected.end(), id) == selected.end())
                selected.push_back(id);
        host::db::acutRelRb(filter);
    }
    std::vector<WallLine> lines;
    BlockWalls walls(layerMasks);
    for (const ObjectId id : selected)
        addWallLines(id, lines, walls);
    return lines;
}

double cross(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.y - a.y * b.x;
}

// The line nearest to the plan point within the pick distance, with its end nearer to the point
// as start; null when none lies there.
const WallLine* pickedLine(const std::vector<WallLine>& lines, const Point3d& at, Point3d& start,
                           Point3d& end)
{
    const WallLine* best = nullptr;
    double nearest = kPickDistance;
    for (const WallLine& l : lines) {
        const double d = l.line.distanceTo(at);
        if (d <= nearest) {
            nearest = d;
            best = &l;
        }
    }
    if (best == nullptr)
        return nullptr;
    const Point3d a = best->line.startPoint();
    const Point3d b = best->line.endPoint();
    const bool fromStart = a.distanceTo(at) <= b.distanceTo(at);
    start = fromStart ? a : b;
    end = fromStart ? b : a;
    return best;
}

} // namespace

std::vector<EntityLine> getLineSetInPlane(const host::geom::Plane& plane,
                                          const host::db::resbuf* filter,
                                          const std::vector<ObjectId>& excluded)
{
    if (!plane.normal().isParallelTo(Vector3d(0, 0, 1)))
        return {};
    return getLineSetInPlane(plane, select(filter), excluded);
}

std::vector<EntityLine> getLineSetInPlane(const host::geom::Plane& plane,
                                          const std::vector<ObjectId>& entities,
                                          const std::vector<ObjectId>& excluded,
                                          const std::vector<CString>& cleanupLayers)
{
    std::vector<EntityLine> out;
    if (!plane.normal().isParallelTo(Vector3d(0, 0, 1)))
        return out;
    const double z = plane.pointOnPlane().z;
    BlockWalls walls(cleanupLayers);
    for (const ObjectId id : entities) {
        if (std::find(excluded.begin(), excluded.end(), id) != excluded.end())
            continue;
        if (host::db::ObjectPtr<host::db::Line> line(id); line.ok()) {
            Point3d a = line->start();
            Point3d b = line->end();
            a.z = b.z = z;
            if (!a.isEqualTo(b))
                out.push_back({LineSeg3d(a, b), id});
        } else if (host::db::ObjectPtr<host::db::ArchWall> wall(id); wall.ok()) {
            // Cut at the plane's height, the wall shows its outline cleaned up at its joints.
            if (!wall->sectionAt(z))
                continue;
            wall.close();
            const auto outline = walls.outlineOf(id);
            if (!outline)
                continue;
            for (const auto* edges : {&outline->faces, &outline->ends})
                for (const LineSeg3d& edge : *edges) {
                    const Point3d a(edge.startPoint().x, edge.startPoint().y, z);
                    const Point3d b(edge.endPoint().x, edge.endPoint().y, z);
                    if (!a.isEqualTo(b))
                        out.push_back({LineSeg3d(a, b), id});
                }
        }
    }
    return out;
}

bool getConnPoints(const Point3d& pick, const std::vector<CString>& layerMasks,
                   bool /*useArchObjects*/, Point3d& start, Point3d& end)
{
    if (pickedLine(wallLines(layerMasks), plan(pick), start, end) == nullptr)
        return false;
    start.z = end.z = pick.z;
    return true;
}

Point3d getNextConn(const Point3d& from, const Point3d& far, const std::vector<CString>& layerMasks,
                    const std::vector<ObjectId>& skip)
{
    const Point3d p = plan(from);
    const Vector3d way = plan(far) - p;
    const double wayLength = way.length();
    if (wayLength <= kPickDistance)
        return far;
    double best = std::numeric_limits<double>::infinity();
    for (const WallLine& l : wallLines(layerMasks)) {
        if (std::find(skip.begin(), skip.end(), l.id) != skip.end())
            continue;
        const Vector3d along = l.line.endPoint() - l.line.startPoint();
        const double denominator = cross(way, along);
        if (std::abs(denominator) <= kParallel * wayLength * along.length())
            continue;
        const Vector3d toLine = l.line.startPoint() - p;
        const double t = cross(toLine, along) / denominator; // along the way, 0 to 1
        const double u = cross(toLine, way) / denominator;   // along the wall line, 0 to 1
        const double slack = kPickDistance / along.length();
        if (u < -slack || u > 1.0 + slack || t * wayLength <= kPickDistance || t > 1.0)
            continue;
        best = std::min(best, t);
    }
    if (!std::isfinite(best))
        return far;
    Point3d hit = from + (far - from) * best;
    return hit;
}

ObjectId FindWallLines(const Point3d& start, const Point3d& end,
                       const std::vector<CString>& layerMasks, std::optional<Point3d>& wallPoint)
{
    wallPoint.reset();
    const LineSeg3d wanted(plan(start), plan(end));
    const Vector3d direction = wanted.endPoint() - wanted.startPoint();
    if (direction.length() <= kPickDistance)
        return {};
    const std::vector<WallLine> lines = wallLines(layerMasks);
    auto isParallel = [&](const WallLine& l) {
        const Vector3d along = l.line.endPoint() - l.line.startPoint();
        return std::abs(cross(direction, along)) <= kParallel * direction.length() * along.length();
    };
    const WallLine* found = nullptr;
    for (const WallLine& l : lines)
        if (isParallel(l) && l.line.line().distanceTo(wanted.startPoint()) <= kPickDistance &&
            l.line.line().distanceTo(wanted.endPoint()) <= kPickDistance) {
            found = &l;
            break;
        }
    if (found == nullptr)
        return {};
    // The wall's other face: the nearest parallel line beside it that shares a piece of it.
    double nearest = kMaxWallThickness;
    for (const WallLine& l : lines) {
        if (&l == found || !isParallel(l))
            continue;
        const double gap = found->line.line().distanceTo(l.line.startPoint());
        const Point3d middle = l.line.midPoint();
        const double along = found->line.paramOf(l.line.closestPointTo(found->line.midPoint()));
        if (gap <= kPickDistance || gap > nearest || along < 0.0 || along > 1.0)
            continue;
        nearest = gap;
        wallPoint = Point3d(middle.x, middle.y, start.z);
    }
    return found->id;
}

bool getWallFaceWithConnectingWalls(ObjectId wall, const Point3d& pick,
                                    const host::geom::Matrix3d& transform,
                                    const std::vector<CString>& layerMasks, bool /*useArchObjects*/,
                                    Point3d& faceStart, Point3d& faceEnd, double& thickness,
                                    host::geom::Plane& facePlane)
{
    const Point3d at = plan(pick.transformedBy(transform));
    std::vector<WallLine> lines = wallLines(layerMasks);
    if (!wall.isNull())
        std::erase_if(lines, [&](const WallLine& l) { return l.id != wall; });
    const WallLine* best = pickedLine(lines, at, faceStart, faceEnd);
    if (best == nullptr)
        return false;
    const Vector3d along = (faceEnd - faceStart).normal();
    const Vector3d left(-along.y, along.x, 0.0);
    Vector3d normal = left;
    // The wall's other face: the nearest parallel line beside this one that shares a piece of it.
    thickness = 0.0;
    double closest = kMaxWallThickness;
    for (const WallLine& l : lines) {
        if (&l == best)
            continue;
        const Vector3d other = l.line.endPoint() - l.line.startPoint();
        if (std::abs(cross(along, other)) > kParallel * other.length())
            continue;
        const double gap = best->line.line().distanceTo(l.line.startPoint());
        const double share = best->line.paramOf(l.line.closestPointTo(best->line.midPoint()));
        if (gap <= kPickDistance || gap > closest || share < 0.0 || share > 1.0)
            continue;
        closest = gap;
        thickness = gap;
        const Vector3d towards = l.line.startPoint() - faceStart;
        normal = towards.dotProduct(left) > 0.0 ? -left : left;
    }
    faceStart.z = faceEnd.z = pick.z;
    facePlane = host::geom::Plane(faceStart, normal);
    return true;
}

} // namespace archlink
