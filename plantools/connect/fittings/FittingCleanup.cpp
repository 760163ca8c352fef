// The clean-up of the line network of automatic fittings, over work records.
#include "plantools/connect/fittings/FittingCleanup.h"

#include "plantools/connect/engine/SpatialGrid.h"
#include "plantools/connect/fittings/FittingRules.h"

#include <algorithm>

namespace FittingCleanup {

namespace {

void noteRewritten(Changes& changes, std::size_t index)
{
    if (std::find(changes.rewrittenLines.begin(), changes.rewrittenLines.end(), index) ==
        changes.rewrittenLines.end())
        changes.rewrittenLines.push_back(index);
}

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
    long erased = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::size_t> near =
            grid.query(PlanBox::of(lines[i].start, lines[i].end, reach));
        std::size_t k = 0;
        while (k < near.size() && !lines[i].deleted) {
            const std::size_t j = near[k++];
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
            if (merged.firstChanged) {
                first.start = merged.first.start;
                first.end = merged.first.end;
                noteRewritten(changes, i);
                // The first reaches farther now: the lines past this one are looked up anew.
                grid.insert(i, PlanBox::of(first.start, first.end));
                near = grid.query(PlanBox::of(first.start, first.end, reach));
                k = static_cast<std::size_t>(std::upper_bound(near.begin(), near.end(), j) -
                                             near.begin());
            }
        }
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
