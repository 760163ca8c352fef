// The clean-up of the line network of automatic fittings, over work records.
#include "plantools/connect/fittings/FittingCleanup.h"

#include "plantools/connect/engine/SpatialGrid.h"
#include "plantools/connect/fittings/FittingRules.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace FittingCleanup {

namespace {

using host::geom::Point3d;
using plantools::connect::PlanBox;
using plantools::connect::reachFor;
using plantools::connect::SpatialGrid;

// Drops the later of two points closer than d, in the order of the list: a point dropped
// already drops no other.
template <typename Record, typename Position>
void dropCloseLater(std::vector<Record>& records, Position position, double d,
                    std::vector<std::size_t>& erased)
{
    std::vector<host::geom::Point3d> points;
    points.reserve(records.size());
    for (const Record& record : records)
        points.push_back(position(record));
    const SpatialGrid grid = SpatialGrid::ofPoints(points, d);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].deleted)
            continue;
        for (const std::size_t j : grid.query(PlanBox::around(points[i], reachFor(d)))) {
            if (j <= i || records[j].deleted || points[i].distanceTo(points[j]) >= d)
                continue;
            records[j].deleted = true;
            erased.push_back(j);
        }
    }
}

} // namespace

long mergeOverlaps(std::vector<LineRecord>& lines, double d, const SameNetwork& sameNetwork,
                   Changes& changes)
{
    // Only a line with an end within d of the first can be merged into it: each first walks the
    // lines whose box reaches its own, in the order of the list.
    std::vector<double> lengths;
    lengths.reserve(lines.size());
    for (const LineRecord& line : lines)
        lengths.push_back(line.start.distanceTo(line.end));
    SpatialGrid grid(plantools::connect::cellSizeFor(lengths, 4.0 * reachFor(d)));
    for (std::size_t i = 0; i < lines.size(); ++i)
        grid.insert(i, PlanBox::of(lines[i].start, lines[i].end));
    const double reach = reachFor(d);
    // Lines already listed as rewritten, so that a first that grows many times is listed once.
    std::vector<bool> rewritten(lines.size(), false);
    for (const std::size_t k : changes.rewrittenLines)
        if (k < rewritten.size())
            rewritten[k] = true;
    // The lines a first has still to walk, the lowest first, and the first that put each there.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> walk;
    constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
    std::vector<std::size_t> walkedBy(lines.size(), kNobody);
    long erased = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].deleted)
            continue;
        for (const std::size_t j : grid.query(PlanBox::of(lines[i].start, lines[i].end, reach))) {
            walkedBy[j] = i;
            walk.push(j);
        }
        bool grown = false;
        while (!walk.empty()) {
            const std::size_t j = walk.top();
            walk.pop();
            LineRecord& first = lines[i];
            LineRecord& second = lines[j];
            if (i == j || second.deleted || first.colorIndex != second.colorIndex ||
                first.linetype != second.linetype)
                continue;
            const FittingRules::Segment a{first.start, first.end};
            const FittingRules::Segment b{second.start, second.end};
            if (!FittingRules::onOneStraightLine(a, b) || !sameNetwork(first.layer, second.layer))
                continue;
            const FittingRules::OverlapResult merged = FittingRules::mergeOverlap(a, b, d);
            if (!merged.eraseSecond)
                continue;
            second.deleted = true;
            changes.erasedLines.push_back(j);
            ++erased;
            if (!merged.firstChanged)
                continue;
            first.start = merged.first.start;
            first.end = merged.first.end;
            if (!rewritten[i]) {
                rewritten[i] = true;
                changes.rewrittenLines.push_back(i);
            }
            grown = true;
            // The first reaches farther now, and the lines past this one that its new part
            // reaches join its walk. Its new part lies along the lines it was made of; looking
            // near the pieces it gained (not along the whole grown line again) keeps a long run
            // of pieces merged one by one linear.
            for (const Point3d& end : {first.start, first.end}) {
                const Point3d& from =
                    end.distanceTo(a.start) <= end.distanceTo(a.end) ? a.start : a.end;
                if (end == from)
                    continue;
                for (const std::size_t k : grid.query(PlanBox::of(from, end, reach)))
                    if (k > j && walkedBy[k] != i) {
                        walkedBy[k] = i;
                        walk.push(k);
                    }
            }
        }
        // The grid takes the first's final extent once its walk is over: the lines after it look
        // for it there.
        if (grown)
            grid.insert(i, PlanBox::of(lines[i].start, lines[i].end));
    }
    // A line erased after it was rewritten needs no writing back.
    std::erase_if(changes.rewrittenLines, [&](std::size_t k) { return lines[k].deleted; });
    return erased;
}

long dropZeroLength(std::vector<LineRecord>& lines, double minLength, Changes& changes)
{
    long dropped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].deleted || lines[i].start.distanceTo(lines[i].end) >= minLength)
            continue;
        lines[i].deleted = true;
        changes.erasedLines.push_back(i);
        ++dropped;
    }
    std::erase_if(changes.rewrittenLines, [&](std::size_t k) { return lines[k].deleted; });
    return dropped;
}

void dropDuplicates(std::vector<CircleRecord>& circles, std::vector<PointRecord>& points, double d,
                    Changes& changes)
{
    dropCloseLater(
        circles, [](const CircleRecord& circle) { return circle.centre; }, d,
        changes.erasedCircles);
    // A fitting point on the centre of a circle that stays is dropped.
    std::vector<host::geom::Point3d> centres;
    centres.reserve(circles.size());
    for (const CircleRecord& circle : circles)
        centres.push_back(circle.centre);
    const SpatialGrid grid = SpatialGrid::ofPoints(centres, d);
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (points[p].deleted)
            continue;
        for (const std::size_t c : grid.query(PlanBox::around(points[p].point, reachFor(d)))) {
            if (circles[c].deleted || points[p].point.distanceTo(circles[c].centre) >= d)
                continue;
            points[p].deleted = true;
            changes.erasedPoints.push_back(p);
            break;
        }
    }
    dropCloseLater(
        points, [](const PointRecord& point) { return point.point; }, d, changes.erasedPoints);
}

} // namespace FittingCleanup
