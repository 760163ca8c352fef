// Entities as chains of points in world coordinates, for picking, window tests and object snaps.
#pragma once

#include "platform/Result.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <optional>
#include <vector>

namespace host::db {
class BlockReference;
class Entity;
class ExpansionBudget;
} // namespace host::db

namespace host::editor {

using PointChain = std::vector<host::geom::Point3d>;

// Straight lines stay exact; arcs and bulges are followed in steps of at most 5.625 degrees
// (64 per full circle), fine enough for picks at the view's pick tolerance. Block references
// give the chains of their exploded parts, as far as the share of the expansion bound given
// takes them (without one, the running command's); entities without a curve, and references
// beyond the bound, give their extents' outline.
std::vector<PointChain> entityChains(const host::db::Entity& entity,
                                     host::db::ExpansionBudget* expansion = nullptr);

// The parts of a reference as picks meet them: its explode, or where that is refused as a whole
// (a text in it cannot follow a scale that differs along Z, as a room number scaled 50, 50, 1
// has), each part of its block placed by the reference on its own, a part that cannot follow
// going into `boxes` as the outline of its own box, so that a turned reference is still picked on
// its lines, not only on its world box. The explode's refusal when its block may not be exploded.
tvx::Result<std::vector<std::unique_ptr<host::db::Entity>>>
explodedForPicking(const host::db::BlockReference& reference, std::vector<PointChain>& boxes);

// Plane tests in world X and Y (the view looks down the Z axis).
struct Box2 {
    double minX, minY, maxX, maxY;
    bool contains(const host::geom::Point3d& p) const
    {
        return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
    }
};

// The chains of entityChains that may come into the box, for a pick or a snap there: a block
// reference is exploded level by level, but a nested reference whose extents (which hold all its
// chains) lie apart from the box is not walked into, so that a block of millions of objects
// costs the few dozen near the box. Each object a level holds takes one from the share of the
// expansion bound given; when it runs out, the reference gives its extents' outline as
// entityChains does beyond the bound. Chains apart from the box may be among them.
std::vector<PointChain> entityChainsNear(const host::db::Entity& entity, const Box2& box,
                                         host::db::ExpansionBudget& expansion);
Box2 boxOf(const host::geom::Point3d& a, const host::geom::Point3d& b);
bool segmentsIntersect2d(const host::geom::Point3d& a, const host::geom::Point3d& b,
                         const host::geom::Point3d& c, const host::geom::Point3d& d);
// The crossing point of two segments in the plane, if they cross.
std::optional<host::geom::Point3d>
segmentIntersection2d(const host::geom::Point3d& a, const host::geom::Point3d& b,
                      const host::geom::Point3d& c, const host::geom::Point3d& d, bool bounded);
bool pointInPolygon2d(const host::geom::Point3d& p,
                      const std::vector<host::geom::Point3d>& polygon);
double distanceToSegment2d(const host::geom::Point3d& p, const host::geom::Point3d& a,
                           const host::geom::Point3d& b);

bool chainsInsideBox(const std::vector<PointChain>& chains, const Box2& box);
bool chainsCrossBox(const std::vector<PointChain>& chains, const Box2& box);
bool chainsCrossPolygon(const std::vector<PointChain>& chains,
                        const std::vector<host::geom::Point3d>& polygon);
bool chainsInsidePolygon(const std::vector<PointChain>& chains,
                         const std::vector<host::geom::Point3d>& polygon);
bool chainsCrossFence(const std::vector<PointChain>& chains,
                      const std::vector<host::geom::Point3d>& fence);
double chainsDistance2d(const std::vector<PointChain>& chains, const host::geom::Point3d& p);

} // namespace host::editor
