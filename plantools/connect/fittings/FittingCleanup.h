// Work records of automatic fittings and the clean-up of the line network over them: overlapping
// lines merged, zero-length lines dropped, duplicate circles and fitting points dropped. The
// records say what to erase or write back; the drawing is left to the caller.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace FittingCleanup {

// One selected line. A used end is taken by a fitting and joins no further fitting.
struct LineRecord {
    host::db::ObjectId id;
    host::geom::Point3d start;
    host::geom::Point3d end;
    int colorIndex = 256;
    std::string layer;
    std::string linetype;
    int lineWeight = -1;
    bool deleted = false;
    bool startUsed = false;
    bool endUsed = false;
    // Drawn by a tool from one medium's pipe to another's (a bypass): its ends join there.
    bool joinsMedia = false;
};

struct CircleRecord {
    host::db::ObjectId id;
    host::geom::Point3d centre;
    double radius = 0.0;
    int colorIndex = 256;
    std::string layer;
    std::string linetype;
    bool deleted = false;
    bool connected = false;
};

// A fitting block already in the drawing (radius = its x scale) or a point where a fitting was
// found in this run (radius 0, no block).
struct PointRecord {
    host::geom::Point3d point;
    double radius = 0.0;
    host::db::ObjectId block;
    bool deleted = false;
};

// Whether two layers belong to one network (mixed media not allowed).
using SameNetwork = std::function<bool(const std::string&, const std::string&)>;

// Indices of records the clean-up changed: erased ones are marked deleted, rewritten lines hold
// their new end points.
struct Changes {
    std::vector<std::size_t> erasedLines;
    std::vector<std::size_t> rewrittenLines;
    std::vector<std::size_t> erasedCircles;
    std::vector<std::size_t> erasedPoints;
};

// Merges lines of one colour, network and linetype that lie along one another, closeness limit
// d; the number of lines erased.
long mergeOverlaps(std::vector<LineRecord>& lines, double d, const SameNetwork& sameNetwork,
                   Changes& changes);

// Drops lines shorter than `minLength`; the number dropped.
long dropZeroLength(std::vector<LineRecord>& lines, double minLength, Changes& changes);

// Drops the later of two circles with centres closer than d, fitting points on a circle's
// centre, and the later of two fitting points closer than d.
void dropDuplicates(std::vector<CircleRecord>& circles, std::vector<PointRecord>& points, double d,
                    Changes& changes);

} // namespace FittingCleanup
