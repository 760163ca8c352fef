// Pending gaps of loop-through connections and the split of pipe lines at them.
#include "plantools/connect/engine/BreakPoints.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <memory>

using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Made on the first call and shared by reference, so an append is visible to every holder. Don't
// keep a reference to a single pair across addPendingBreakPoints, since growing the vector may
// move its elements.
std::vector<tBreakPair>& pendingBreakPoints()
{
    static std::vector<tBreakPair> pairs;
    return pairs;
}

void addPendingBreakPoints(const Point3d& first, const Point3d& second)
{
    pendingBreakPoints().push_back({first, second});
}

void clearPendingBreakPoints()
{
    pendingBreakPoints().clear();
}

// The direction is not normalised because only the sign of the products counts. On a line from 0
// to 10 the pairs (6,4) and (2,3) come back as (2,3), (4,6).
std::vector<tBreakPair> orderBreakPairsAlongLine(const LineSeg3d& line,
                                                 std::vector<tBreakPair> pairs)
{
    const Point3d& start = line.startPoint();
    const Vector3d direction = line.endPoint() - start;
    for (tBreakPair& pair : pairs) {
        if ((pair.second - pair.first).dotProduct(direction) < 0.0)
            std::swap(pair.first, pair.second);
    }
    // Distance has no sign, so a gap 1 before the start would look nearer than one 2 after it for
    // the wrong reason; the side is therefore compared first. Gaps equal in both keep the order
    // they were added in.
    auto behind = [&](const Point3d& p) { return (p - start).dotProduct(direction) < 0.0; };
    std::stable_sort(pairs.begin(), pairs.end(), [&](const tBreakPair& a, const tBreakPair& b) {
        const bool aBehind = behind(a.first);
        const bool bBehind = behind(b.first);
        if (aBehind != bBehind)
            return aBehind;
        return a.first.distanceTo(start) < b.first.distanceTo(start);
    });
    return pairs;
}

// On a line from 0 to 10 the gaps (2,3) and (5,6) give the new end 2 and the pieces 3 to 5 and 6
// to 10.
std::optional<tLineSplit> planLineSplit(const LineSeg3d& line, const std::vector<tBreakPair>& pairs)
{
    if (pairs.empty())
        return std::nullopt;
    const std::vector<tBreakPair> ordered = orderBreakPairsAlongLine(line, pairs);
    // A line that already starts at the far side of its first gap was cut there before.
    const bool startsBehindFirst = line.startPoint().isEqualTo(ordered.front().second);
    if (startsBehindFirst && ordered.size() == 1)
        return std::nullopt;

    // When the line starts at 3 with those same gaps, the first is skipped: the new end is 5 and
    // one piece, 6 to 10, remains.
    const std::size_t firstUsed = startsBehindFirst ? 1 : 0;
    tLineSplit split;
    for (std::size_t i = firstUsed; i + 1 < ordered.size(); ++i)
        split.pieces.emplace_back(ordered[i].second, ordered[i + 1].first);
    const tBreakPair& last = ordered.back();
    // No tail is added when the line already ends at either side of the last gap, as it would have
    // no length or only refill the gap.
    if (!line.endPoint().isEqualTo(last.first) && !line.endPoint().isEqualTo(last.second))
        split.pieces.emplace_back(last.second, line.endPoint());
    split.newEnd = ordered[firstUsed].first;
    return split;
}

// The pending list is read but not emptied, so the caller has to clear it before the next pipe.
int splitLineAtBreakPoints(host::db::ObjectId lineId, std::vector<host::db::ObjectId>& ids)
{
    const std::vector<tBreakPair>& pending = pendingBreakPoints();
    if (pending.empty())
        return -1;
    host::db::ObjectPtr<host::db::Line> line(lineId, host::db::OpenMode::ForWrite);
    if (!line)
        return -1;
    host::db::Database* database = line->database();
    if (!database)
        return -1;

    // Reached only after the failure exits: on -1 the caller's ids are unchanged, on 0 they hold
    // the line alone.
    ids.clear();
    ids.push_back(lineId);
    const std::optional<tLineSplit> split =
        planLineSplit(LineSeg3d(line->start(), line->end()), pending);
    if (!split)
        return 0;

    for (const auto& [from, to] : split->pieces) {
        auto piece = std::make_unique<host::db::Line>(from, to);
        // The defaults come first because they set the layer too; the line's own layer then
        // replaces it.
        piece->setDatabaseDefaults(*database);
        piece->setLayer(line->layerId());
        auto added = database->appendToModelSpace(std::move(piece));
        if (added)
            ids.push_back(*added);
    }
    line->setEndPoint(split->newEnd);
    return static_cast<int>(ids.size());
}

tBreakPair cutLoopGap(LineSeg3d& pipe, const Point3d& first, const std::optional<Point3d>& second,
                      const Point3d& targetPoint, bool trim, bool adjustEnds)
{
    const Vector3d direction = pipe.endPoint() - pipe.startPoint();
    if (trim || !second) {
        if (trim) {
            // On a pipe from 0 to 10 with the crossing at 6, a target point at 4 leaves 0 to 6 and
            // one at 8 leaves 6 to 10.
            if ((first - targetPoint).dotProduct(direction) > 0.0)
                pipe.set(pipe.startPoint(), first);
            else
                pipe.set(first, pipe.endPoint());
        }
        return {first, first};
    }
    tBreakPair gap{first, *second};
    if ((gap.second - gap.first).dotProduct(direction) < 0.0)
        std::swap(gap.first, gap.second);
    if (adjustEnds) {
        // On a pipe from 0 to 10 the gap (-1,2) moves the start to 2 and the gap (8,12) moves the
        // end to 8. A gap touching an end exactly counts as reaching over it; one inside the pipe
        // leaves both ends for the later split.
        if ((gap.first - pipe.startPoint()).dotProduct(direction) <= 0.0)
            pipe.set(gap.second, pipe.endPoint());
        else if ((gap.second - pipe.endPoint()).dotProduct(direction) >= 0.0)
            pipe.set(pipe.startPoint(), gap.first);
    }
    return gap;
}
