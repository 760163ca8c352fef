// The clean-up of the line network of automatic fittings, over work records.
#include "plantools/connect/fittings/FittingCleanup.h"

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

} // namespace

long mergeOverlaps(std::vector<LineRecord>& lines, double d, const SameNetwork& sameNetwork,
                   Changes& changes)
{
    long erased = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = 0; j < lines.size() && !lines[i].deleted; ++j) {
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
    for (std::size_t i = 0; i < circles.size(); ++i) {
        for (std::size_t j = i + 1; j < circles.size() && !circles[i].deleted; ++j) {
            if (circles[j].deleted || circles[i].centre.distanceTo(circles[j].centre) >= d)
                continue;
            circles[j].deleted = true;
            changes.erasedCircles.push_back(j);
        }
    }
    for (std::size_t p = 0; p < points.size(); ++p) {
        for (const CircleRecord& circle : circles) {
            if (points[p].deleted || circle.deleted ||
                points[p].point.distanceTo(circle.centre) >= d)
                continue;
            points[p].deleted = true;
            changes.erasedPoints.push_back(p);
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size() && !points[i].deleted; ++j) {
            if (points[j].deleted || points[i].point.distanceTo(points[j].point) >= d)
                continue;
            points[j].deleted = true;
            changes.erasedPoints.push_back(j);
        }
    }
}

} // namespace FittingCleanup
