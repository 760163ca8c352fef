#include "platform/archlink/ArchLink.h"

#include "platform/host/db/Ads.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/LineSeg3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

std::vector<WallLine> wallLines(const std::vector<CString>& layerMasks)
{
    std::vector<WallLine> lines;
    for (const CString& mask : layerMasks) {
        host::db::resbuf* filter =
            host::db::acutBuildList(host::db::RTDXF0, "LINE", 8, mask.GetString(), 0);
        host::db::ads_name ss{};
        const bool ok =
            host::editor::acedSSGet("_X", nullptr, nullptr, filter, ss) == host::db::RTNORM;
        host::db::acutRelRb(filter);
        if (!ok)
            continue;
        int length = 0;
        host::editor::acedSSLength(ss, &length);
        for (int i = 0; i < length; ++i) {
            host::db::ads_name name{};
            ObjectId id;
            if (host::editor::acedSSName(ss, i, name) != host::db::RTNORM ||
                host::db::acdbGetObjectId(id, name) != 0)
                continue;
            if (std::any_of(lines.begin(), lines.end(),
                            [&](const WallLine& l) { return l.id == id; }))
                continue;
            host::db::ObjectPtr<host::db::Line> line(id);
            if (!line.ok())
                continue;
            const Point3d a = plan(line->start());
            const Point3d b = plan(line->end());
            if (a.distanceTo(b) > kPickDistance)
                lines.push_back({id, LineSeg3d(a, b)});
        }
        host::editor::acedSSFree(ss);
    }
    return lines;
}

double cross(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

bool getConnPoints(const Point3d& pick, const std::vector<CString>& layerMasks,
                   bool /*useArchObjects*/, Point3d& start, Point3d& end)
{
    const Point3d at = plan(pick);
    const WallLine* best = nullptr;
    double nearest = kPickDistance;
    const std::vector<WallLine> lines = wallLines(layerMasks);
    for (const WallLine& l : lines) {
        const double d = l.line.distanceTo(at);
        if (d <= nearest) {
            nearest = d;
            best = &l;
        }
    }
    if (best == nullptr)
        return false;
    const Point3d a = best->line.startPoint();
    const Point3d b = best->line.endPoint();
    const bool fromStart = a.distanceTo(at) <= b.distanceTo(at);
    start = fromStart ? a : b;
    end = fromStart ? b : a;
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

} // namespace archlink
