// Object snaps over the entities picks look in: model space, or the current sheet's paper space.
#include "platform/host/editor/Osnap.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/editor/Selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace host::editor {

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

double dist2d(const Point3d& a, const Point3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The nearest point offered. Points of two objects as near in the plan (a line of each storey
// where the storeys lie over one another) go by the pick's rule: the object a pick there takes
// gives the point, as the object a command picked is the one it snaps to.
struct Candidate {
    Point3d point;
    ObjectId id;
    double distance = std::numeric_limits<double>::infinity();
    bool found = false;
    void offer(const Point3d& p, ObjectId from, const Point3d& pick, double limit)
    {
        const double d = dist2d(p, pick);
        if (d > limit)
            return;
        const double same = host::geom::Tol::global().equalPoint();
        if (found && d > distance - same &&
            (d > distance + same || from == id || chosenAt({id, from}, pick) != from))
            return;
        point = p;
        id = from;
        distance = std::min(d, distance);
        found = true;
    }
};

std::vector<Point3d> endPoints(const host::db::Entity& e)
{
    if (auto* pl = dynamic_cast<const host::db::LwPolyline*>(&e)) {
        std::vector<Point3d> out;
        for (unsigned i = 0; i < pl->numVerts(); ++i)
            out.push_back(pl->getPoint3dAt(i));
        return out;
    }
    if (auto* c = dynamic_cast<const host::db::Curve*>(&e))
        if (!c->isClosed())
            return {c->startPoint(), c->endPoint()};
    return {};
}

std::vector<Point3d> midPoints(const host::db::Entity& e)
{
    std::vector<Point3d> out;
    if (auto* pl = dynamic_cast<const host::db::LwPolyline*>(&e)) {
        const unsigned n = pl->numVerts();
        const unsigned segments = pl->isClosed() ? n : (n ? n - 1 : 0);
        for (unsigned i = 0; i < segments; ++i)
            if (auto p = pl->getPointAtParam(i + 0.5))
                out.push_back(*p);
        return out;
    }
    if (auto* c = dynamic_cast<const host::db::Curve*>(&e)) {
        if (c->isClosed())
            return out;
        if (auto p = c->getPointAtParam((c->startParam() + c->endParam()) / 2.0))
            out.push_back(*p);
    }
    return out;
}

std::optional<Point3d> centreOf(const host::db::Entity& e)
{
    if (auto* c = dynamic_cast<const host::db::Circle*>(&e))
        return c->center();
    if (auto* a = dynamic_cast<const host::db::Arc*>(&e))
        return a->center();
    return std::nullopt;
}

std::optional<Point3d> insertionOf(const host::db::Entity& e)
{
    if (auto* r = dynamic_cast<const host::db::BlockReference*>(&e))
        return r->position();
    if (auto* t = dynamic_cast<const host::db::Text*>(&e))
        return t->position();
    return std::nullopt;
}

} // namespace

std::optional<Point3d> osnapPoint(const host::db::Database& db, int modes, const Point3d& pick,
                                  const std::optional<Point3d>& base, double aperture)
{
    // Snaps find what picks find: the paper space of a current paper layout.
    const ObjectId spaceId = pickSpaceId(db);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(spaceId);
    if (!space)
        return std::nullopt;
    if (spaceId != db.modelSpaceId()) // a sheet holds few entities: no index kept for it
        return osnapPointAmong(space->entityIds(), modes, pick, base, aperture);
    // Every entity the aperture reaches (its outline, centre or insertion point) has its plan
    // box in the aperture's box.
    const host::geom::Vector3d reach(aperture, aperture, 0.0);
    return osnapPointAmong(modelSpaceEntitiesMeeting(db, pick - reach, pick + reach), modes, pick,
                           base, aperture);
}

std::optional<Point3d> osnapPointAmong(const std::vector<ObjectId>& entities, int modes,
                                       const Point3d& pick, const std::optional<Point3d>& base,
                                       double aperture)
{
    struct Near {
        ObjectId id;
        // The segments of the chains that reach the aperture's square: an intersection within
        // the aperture lies on two of them, whatever else a block holds.
        std::vector<std::pair<Point3d, Point3d>> reaching;
    };
    // A little more than the aperture, for the rounding of computed crossings.
    const double reach = aperture * (1.0 + 1e-9) + 1e-9;
    const Box2 square{pick.x - reach, pick.y - reach, pick.x + reach, pick.y + reach};
    const auto reachingSegments = [&](const std::vector<PointChain>& chains) {
        std::vector<std::pair<Point3d, Point3d>> out;
        for (const PointChain& c : chains)
            for (std::size_t i = 1; i < c.size(); ++i)
                if (std::max(c[i - 1].x, c[i].x) >= square.minX &&
                    std::min(c[i - 1].x, c[i].x) <= square.maxX &&
                    std::max(c[i - 1].y, c[i].y) >= square.minY &&
                    std::min(c[i - 1].y, c[i].y) <= square.maxY)
                    out.emplace_back(c[i - 1], c[i]);
        return out;
    };
    std::vector<Near> near;
    host::db::WalkExpansion expansion;
    for (ObjectId id : entities) {
        host::db::ObjectPtr<host::db::Entity> e(id);
        if (!e || e->isErased())
            continue;
        // A block reference is walked into only where it comes into the aperture's square.
        auto chains = entityChainsNear(*e, square, expansion.budget());
        bool close = chainsDistance2d(chains, pick) <= aperture;
        if (!close) // a centre or insertion point may lie far from the entity's outline
            if (auto c = centreOf(*e); c && dist2d(*c, pick) <= aperture)
                close = true;
        if (!close)
            if (auto c = insertionOf(*e); c && dist2d(*c, pick) <= aperture)
                close = true;
        if (close)
            near.push_back({id, reachingSegments(chains)});
    }
    const int order[] = {kOsnapEnd, kOsnapMid, kOsnapCen, kOsnapIns,
                         kOsnapInt, kOsnapPer, kOsnapNea};
    for (int mode : order) {
        if (!(modes & mode))
            continue;
        Candidate best;
        for (const Near& n : near) {
            host::db::ObjectPtr<host::db::Entity> e(n.id);
            if (!e)
                continue;
            switch (mode) {
            case kOsnapEnd:
                for (const Point3d& p : endPoints(*e))
                    best.offer(p, n.id, pick, aperture);
                break;
            case kOsnapMid:
                for (const Point3d& p : midPoints(*e))
                    best.offer(p, n.id, pick, aperture);
                break;
            case kOsnapCen:
                if (auto c = centreOf(*e))
                    best.offer(*c, n.id, pick, std::numeric_limits<double>::infinity());
                break;
            case kOsnapIns:
                if (auto c = insertionOf(*e))
                    best.offer(*c, n.id, pick, std::numeric_limits<double>::infinity());
                break;
            case kOsnapNea:
                if (auto* c = dynamic_cast<const host::db::Curve*>(e.get()))
                    best.offer(c->getClosestPointTo(pick), n.id, pick, aperture);
                break;
            case kOsnapPer:
                if (!base)
                    break;
                if (auto* line = dynamic_cast<const host::db::Line*>(e.get()))
                    best.offer(line->getClosestPointTo(*base, true), n.id, pick,
                               std::numeric_limits<double>::infinity());
                else if (auto* c = dynamic_cast<const host::db::Curve*>(e.get()))
                    best.offer(c->getClosestPointTo(*base), n.id, pick,
                               std::numeric_limits<double>::infinity());
                break;
            case kOsnapInt:
                for (const Near& other : near) {
                    if (other.id == n.id)
                        continue;
                    for (const auto& [a0, a1] : n.reaching)
                        for (const auto& [b0, b1] : other.reaching)
                            if (auto x = segmentIntersection2d(a0, a1, b0, b1, true))
                                best.offer(*x, n.id, pick, aperture);
                }
                break;
            default:
                break;
            }
        }
        if (best.found)
            return best.point;
    }
    return std::nullopt;
}

} // namespace host::editor
