// The drawn bodies of a frame checked against the body of its wall: every line of every profile,
// angle-connector or parallel-connector block linked to the wall, carried into the drawing, must
// lie inside the wall.
#pragma once

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {

// The end points of the lines a block draws, carried by the transform; nested references
// (the parts of a generated block) are followed.
inline void drawnPoints(host::db::ObjectId block, const host::geom::Matrix3d& transform,
                        std::vector<host::geom::Point3d>& out, int depth = 0)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    if (!record.ok() || depth > 4)
        return;
    for (host::db::ObjectId id : record->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line.ok()) {
            out.push_back(line->start().transformedBy(transform));
            out.push_back(line->end().transformedBy(transform));
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref.ok()) {
            drawnPoints(ref->blockTableRecord(), transform * ref->blockTransform(), out, depth + 1);
        }
    }
}

// The outline of a wall body in plan (the convex hull of its vertices, anticlockwise) and the
// heights of its floor and top: pre-walls with a level top and corner walls are such prisms.
struct WallPrism {
    std::vector<host::geom::Point3d> outline;
    double bottom = 0.0;
    double top = 0.0;

    // How far the point lies outside the prism; 0 or less inside.
    double outside(const host::geom::Point3d& p) const
    {
        double worst = std::max(bottom - p.z, p.z - top);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const host::geom::Point3d& a = outline[i];
            const host::geom::Point3d& b = outline[(i + 1) % outline.size()];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length = std::hypot(dx, dy);
            if (length < 1e-9)
                continue;
            // Right of the edge is outside for an anticlockwise outline.
            worst = std::max(worst, (dx * (p.y - a.y) - dy * (p.x - a.x)) / -length);
        }
        return worst;
    }
};

inline WallPrism wallPrism(const std::vector<host::geom::Point3d>& vertices)
{
    WallPrism prism;
    if (vertices.empty())
        return prism;
    std::vector<host::geom::Point3d> points = vertices;
    prism.bottom = prism.top = points.front().z;
    for (const auto& p : points) {
        prism.bottom = std::min(prism.bottom, p.z);
        prism.top = std::max(prism.top, p.z);
    }
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<host::geom::Point3d> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull.size();
        for (const auto& p : points) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 1e-9)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    prism.outline = hull;
    return prism;
}

// Every block linked to the body (its handle) whose name the test accepts draws inside the body,
// within the tolerance; the count of blocks checked.
template <typename Accept>
int expectBlocksInsideBody(host::db::Database& drawing, const std::string& bodyHandle,
                           Accept accept, double tolerance)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    WallPrism prism;
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
            mesh.ok() && mesh->handle().toString() == bodyHandle)
            prism = wallPrism(mesh->vertexPositions());
    EXPECT_FALSE(prism.outline.empty()) << "no body " << bodyHandle;
    int blocks = 0;
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref.ok() || !accept(ref->blockName()))
            continue;
        std::string link;
        for (const auto& item : ref->xData("TARVEX_IwEinricht"))
            if (item.code() == 1005)
                link = item.asHandle().toString();
        if (link != bodyHandle)
            continue;
        ++blocks;
        std::vector<host::geom::Point3d> points;
        drawnPoints(ref->blockTableRecord(), ref->blockTransform(), points);
        EXPECT_FALSE(points.empty());
        for (const host::geom::Point3d& p : points)
            EXPECT_LE(prism.outside(p), tolerance)
                << ref->blockName() << " at " << ref->position().x << "," << ref->position().y
                << "," << ref->position().z << " (x scale " << ref->scaleFactors().sx
                << ") draws at " << p.x << "," << p.y << "," << p.z;
    }
    return blocks;
}

// Every profile block linked to the body draws inside it; the count of profiles checked.
inline int expectProfilesInsideBody(host::db::Database& drawing, const std::string& bodyHandle,
                                    double tolerance = 0.5)
{
    return expectBlocksInsideBody(
        drawing, bodyHandle,
        [](const std::string& name) { return name == "Profil" || name == "_Profil"; }, tolerance);
}

// Every parallel connector linked to the body, its strap and clamps, draws inside it; the count
// checked.
inline int expectParallelConnectorsInsideBody(host::db::Database& drawing,
                                              const std::string& bodyHandle, double tolerance = 0.5)
{
    return expectBlocksInsideBody(
        drawing, bodyHandle,
        [](const std::string& name) { return name.rfind("Parallelverbinder_", 0) == 0; },
        tolerance);
}

// Every angle connector linked to the body (the right-angled, the 45-degree and the generated
// hinged ones, full or simplified drawings) draws inside it; the count checked.
inline int expectAngleConnectorsInsideBody(host::db::Database& drawing,
                                           const std::string& bodyHandle, double tolerance = 0.5)
{
    return expectBlocksInsideBody(
        drawing, bodyHandle,
        [](const std::string& name) {
            const std::string plain = name.rfind('_', 0) == 0 ? name.substr(1) : name;
            return plain == "Verbinder" || plain == "Verbinder45" ||
                   plain.rfind("Stavverbinder_", 0) == 0;
        },
        tolerance);
}

} // namespace e2e
