// Choosing the nearest pipe line by distance with the projection rules of the connection.
#include "plantools/connect/engine/PipeSearch.h"

#include "platform/cadkitdb/tLineSeg.h"

#include <algorithm>
#include <limits>

using host::geom::LineSeg3d;
using host::geom::Point3d;

namespace {

// True when the foot of the point on the line's carrier falls on the segment, ends included
// within the tolerance.
bool footFallsOn(const LineSeg3d& line, const Point3d& point, const host::geom::Tol& tolerance)
{
    const double length = line.length();
    // A segment without length has no direction to project onto. In mode 0 such a line drops out;
    // in the other modes it can still compete among the lines without a foot.
    if (length <= 0.0)
        return false;
    // Scaled by the length so that the tolerance applies as a distance along the line: at length
    // 200 a parameter of 1.01 gives 202, which is 2 past the end.
    const double along = line.paramOf(point) * length;
    return along >= -tolerance.equalPoint() && along <= length + tolerance.equalPoint();
}

// A best candidate that a new one replaces only when it is nearer by more than the tolerance,
// so that of lines at practically the same distance the first in the list stays.
struct Best {
    int index = -1;
    double distance = std::numeric_limits<double>::infinity();

    void offer(int candidate, double candidateDistance, double tolerance)
    {
        // With a tolerance of 0.1 and a best of 5.0, a candidate at 4.95 is refused and one at 4.8
        // taken. The infinite start value lets the first finite distance win.
        if (candidateDistance < distance - tolerance) {
            index = candidate;
            distance = candidateDistance;
        }
    }
};

} // namespace

int findNearestPipe(const std::vector<std::optional<LineSeg3d>>& lines, const tPipeSearch& search)
{
    const double pointTolerance = search.tolerance.equalPoint();
    Best withFoot;
    Best others;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i])
            continue;
        const LineSeg3d& line = *lines[i];
        if (search.shortestLength > 0.0 && line.length() < search.shortestLength)
            continue;
        if (search.excludedDirection &&
            (line.endPoint() - line.startPoint())
                .isParallelTo(*search.excludedDirection, search.tolerance))
            continue;
        // The limit is checked against the segment itself in every mode, even where the ranking
        // below uses the endless line. A line exactly at the limit stays in.
        const double segmentDistance = line.distanceTo(search.from);
        if (segmentDistance > search.largestDistance)
            continue;

        const int index = static_cast<int>(i);
        if (search.mode == 0) {
            if (footFallsOn(line, search.from, search.tolerance))
                withFoot.offer(index, segmentDistance, pointTolerance);
        } else if (footFallsOn(line, search.to, search.tolerance)) {
            // Ranked by the distance to the endless line, since the from point may lie past the
            // segment's end. For a line from (0,0) to (10,0) and a from point at (13,4) this gives
            // 4, not the 5 to the nearer end.
            withFoot.offer(index, line.line().distanceTo(search.from), pointTolerance);
        } else {
            others.offer(index, segmentDistance, pointTolerance);
        }
    }
    if (search.mode == 0)
        return withFoot.index;
    if (withFoot.index < 0)
        return others.index;
    // A line with a foot loses only when it is more than twice as far: 10 against 4 gives way, 10
    // against 5 does not.
    if (others.index >= 0 && withFoot.distance > 2.0 * others.distance)
        return others.index;
    return withFoot.index;
}

int findNearestPipe(const std::vector<host::db::ObjectId>& lineIds, const Point3d& from,
                    const Point3d& to, double largestDistance, double shortestLength,
                    const host::geom::Vector3d* excludedDirection, const host::geom::Tol& tolerance,
                    int mode, const std::vector<host::db::ObjectId>* exclusion)
{
    std::vector<std::optional<LineSeg3d>> lines;
    lines.reserve(lineIds.size());
    for (const host::db::ObjectId id : lineIds) {
        tLineSeg segment;
        const bool excluded =
            exclusion && std::find(exclusion->begin(), exclusion->end(), id) != exclusion->end();
        // An empty entry holds the place of a line that takes no part, so that the returned index
        // also fits lineIds.
        if (excluded || !segment.Read(id))
            lines.emplace_back(std::nullopt);
        else
            lines.emplace_back(segment.GetLineSeg3d());
    }
    tPipeSearch search;
    search.from = from;
    search.to = to;
    search.largestDistance = largestDistance;
    search.shortestLength = shortestLength;
    if (excludedDirection)
        search.excludedDirection = *excludedDirection;
    search.tolerance = tolerance;
    search.mode = mode;
    return findNearestPipe(lines, search);
}

host::db::ObjectId findOtherLineAtPoint(const Point3d& point, host::db::ObjectId ownLine,
                                        const std::vector<host::db::ObjectId>& lineIds, int& found,
                                        int endsOnly)
{
    found = 0;
    host::db::ObjectId other;
    int count = 0;
    for (const host::db::ObjectId id : lineIds) {
        tLineSeg segment;
        if (id == ownLine || !segment.Read(id))
            continue;
        // The ends are compared with the default tolerance, as the caller passes none.
        const bool atEnd = segment.m_start.isEqualTo(point) || segment.m_end.isEqualTo(point);
        if (!atEnd && (endsOnly || !segment.GetLineSeg3d().isOn(point)))
            continue;
        found = 1;
        other = id;
        ++count;
    }
    // Null with found at 1 means several matches, null with found at 0 means none. An id listed
    // twice counts twice and so also gives null.
    return count == 1 ? other : host::db::ObjectId();
}

int countConnectionsOfMedium(const ConnTypes::AttrArray& points, ConnTypes::EPipeType medium,
                             int freeKey, int* lastIndex)
{
    int count = 0;
    if (lastIndex)
        *lastIndex = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!matchPipeType(points[i].medium, medium, false))
            continue;
        if (freeKey != -1 && points[i].free != freeKey)
            continue;
        ++count;
        // Overwritten at each match, so with a count of 1 it is the index of the only matching
        // point.
        if (lastIndex)
            *lastIndex = static_cast<int>(i);
    }
    return count;
}
