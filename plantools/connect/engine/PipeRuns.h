// Pipe runs: the record a run is traced into, and the curve operations that cut and break pipes
// for blocks.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"

#include <cstdint>
#include <string>
#include <vector>

// The pipes of one run from component to component; the caller owns it.
struct tPipeRun {
    // 1 lets the run pass a component from its flow point to its return point.
    std::uint32_t kind = 0;
    // From the far end of the start side to the far end of the end side.
    std::vector<host::db::ObjectId> ids;
    host::db::ObjectId startPipe;

    // Appends the id (atEnd) or puts it in front; a null id is ignored and gives null.
    std::vector<host::db::ObjectId>* appendObjectId(host::db::ObjectId id, bool atEnd);
};

// One straight piece of a pipe.
struct tPipeSegment {
    host::geom::Point3d start;
    host::geom::Point3d end;
};

// Cuts the piece between the two points out of the curve: the curve keeps the first piece, the
// last further piece is added to the drawing and named by `newId`. True when cut.
bool cutCurveBetween(host::db::ObjectId curveId, const host::geom::Point3d& first,
                     const host::geom::Point3d& second, host::db::ObjectId& newId);

// A block is shrunk before it is set into a pipe piece shorter than this many times the spacing
// of its points, to 0.65 times that ratio of its size.
inline constexpr double kShrinkBelowRatio = 1.25;
inline constexpr double kShrinkFactor = 0.65;

// The segment of a line, or of a lightweight or 3D polyline the one nearest to the point.
bool getPipeSegmentAtPoint(host::db::ObjectId pipeId, const host::geom::Point3d& point,
                           tPipeSegment& segment);

// Whether the point lies strictly inside the extents in x and y and within them in z. Extents
// without height (a flat block) hold every point of their plane's height.
bool isPointInsideExtents(const host::geom::Extents3d& extents, const host::geom::Point3d& point);

// Breaks the lines, polylines and traces under a placed block between its generic connection
// points, paired in the order below (`breakPipesAtBlockPoints`). `pipeLayer` gets the layer of the
// broken line nearest to its point; empty when none. Always 1.
int breakPipesAtBlock(host::db::ObjectId blockId, host::db::ObjectId pipeId,
                      std::string& pipeLayer);

// The order in which a block's points are paired: by tag, a run of digits by its value, so that
// "P2" comes before "P10".
bool comparePointTagsNaturally(const ConnTypes::tAttrData& a, const ConnTypes::tAttrData& b);
