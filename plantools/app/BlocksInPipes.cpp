// Breaking the pipes under a placed block between its connection points.
#include "plantools/app/BlocksInPipes.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Solid.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;
namespace ed = host::editor;

namespace {

constexpr std::size_t kMaxPoints = 20;

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

Point3d toUcs(const Point3d& world)
{
    return ed::editor().worldToUcs(world);
}

Point3d toWorld(const Point3d& ucs)
{
    return ed::editor().ucsToWorld(ucs);
}

// The nearest point on an object at the point (user coordinates), keeping the point's height.
std::optional<Point3d> snapNearest(const Point3d& point)
{
    Point3d snapped;
    if (!osnapKeepElevation(point, "_NEA", snapped))
        return std::nullopt;
    return snapped;
}

Point3d snapOrKeep(const Point3d& point)
{
    return snapNearest(point).value_or(point);
}

// The lines, polylines and traces that breaking takes part in.
host::db::resbuf* breakFilter()
{
    using namespace host::db;
    return acutBuildList(-4, "<OR", RTDXF0, "LINE", RTDXF0, "POLYLINE", RTDXF0, "LWPOLYLINE",
                         RTDXF0, "TRACE", -4, "OR>", 0);
}

bool breakable(const host::db::Entity& entity)
{
    const std::string type = entity.dxfName();
    return type == "LINE" || type == "POLYLINE" || type == "LWPOLYLINE" || type == "TRACE";
}

// The line, polyline or trace picked at the point (user coordinates). Where the storeys' pipes
// lie over one another in the plan, the pick takes the one of the block's storey: a valve set
// into a ground-floor main cuts that main, not the upper storey's drawn over it.
ObjectId pickAt(const Point3d& point, const CString& storey)
{
    return shared::storeys::pickAt(toWorld(point), breakable, storey);
}

std::string layerOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id);
    return entity ? entity->layer() : std::string();
}

// The host's BREAK between two points (user coordinates); nothing when they coincide, since
// then nothing lies between them.
void breakBetween(ObjectId id, const Point3d& p, const Point3d& q)
{
    if (id.isNull())
        return;
    if (ObjectPtr<host::db::Curve> curve(id); curve) {
        // A piece left by an earlier break that only touches the gap has nothing between them.
        if (curve->getClosestPointTo(toWorld(p)).isEqualTo(curve->getClosestPointTo(toWorld(q))))
            return;
    }
    std::vector<ed::CommandLine::Token> tokens{{"._BREAK", {}},
                                               {"", id},
                                               {ed::Editor::formatPoint(p), {}},
                                               {ed::Editor::formatPoint(q), {}}};
    ed::editor().commandS(std::move(tokens));
}

std::optional<Point3d> intersectInfinite(const Point3d& a1, const Point3d& a2, const Point3d& b1,
                                         const Point3d& b2)
{
    ed::ads_point f1 = {a1.x, a1.y, a1.z}, t1 = {a2.x, a2.y, a2.z};
    ed::ads_point f2 = {b1.x, b1.y, b1.z}, t2 = {b2.x, b2.y, b2.z};
    ed::ads_point out = {0, 0, 0};
    if (ed::acdbInters(f1, t1, f2, t2, 0, out) != ed::RTNORM)
        return std::nullopt;
    return Point3d(out[0], out[1], out[2]);
}

// Keeps the layer of the broken entity whose break point lies nearest to its connection point.
struct NearestLayer {
    double best = std::numeric_limits<double>::max();
    std::string& layer;
    void offer(double distance, const std::string& candidate)
    {
        if (distance < best) {
            best = distance;
            layer = candidate;
        }
    }
};

// The band of width w between the pair: every line crossing it is broken at the cross lines
// through p and q.
void breakBand(const Point3d& p, const Point3d& q, double w, const host::db::resbuf* filter,
               const CString& storey, NearestLayer& nearest)
{
    const double a = std::atan2(q.y - p.y, q.x - p.x);
    const Vector3d side(std::cos(a + M_PI / 2) * w / 2, std::sin(a + M_PI / 2) * w / 2, 0.0);
    const Point3d corners[4] = {p - side, q - side, q + side, p + side};
    using namespace host::db;
    resbuf* polygon = nullptr;
    resbuf* tail = nullptr;
    for (const Point3d& corner : corners) {
        resbuf* rb = acutNewRb(RT3DPOINT);
        rb->resval.rpoint[0] = corner.x;
        rb->resval.rpoint[1] = corner.y;
        rb->resval.rpoint[2] = corner.z;
        (tail ? tail->rbnext : polygon) = rb;
        tail = rb;
    }
    ads_name set = {0, 0};
    const int status = ed::acedSSGet("_CP", polygon, nullptr, filter, set);
    acutRelRb(polygon);
    if (status != RTNORM)
        return;
    int count = 0;
    ed::acedSSLength(set, &count);
    std::vector<ObjectId> found;
    for (int k = 0; k < count; ++k) {
        ads_name name = {0, 0};
        ObjectId id;
        if (ed::acedSSName(set, k, name) == RTNORM && acdbGetObjectId(id, name) == 0 &&
            !shared::storeys::onOtherStorey(id, storey))
            found.push_back(id);
    }
    ed::acedSSFree(set);
    // The cross lines through p and q, perpendicular to the pair.
    const Point3d p2 = p + side;
    const Point3d q2 = q + side;
    for (ObjectId id : found) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        std::optional<Point3d> from, to;
        bool isLine = false;
        if (tLineSeg segment; segment.Read(id)) {
            entity.close();
            isLine = true;
            const Point3d s = toUcs(segment.GetEdgePoint(0));
            const Point3d e = toUcs(segment.GetEdgePoint(1));
            from = intersectInfinite(s, e, p, p2);
            to = intersectInfinite(s, e, q, q2);
        } else if (auto* trace = dynamic_cast<host::db::Trace*>(entity.get())) {
            const Point3d m1 =
                toUcs(trace->pointAt(0) + (trace->pointAt(1) - trace->pointAt(0)) / 2);
            const Point3d m2 =
                toUcs(trace->pointAt(2) + (trace->pointAt(3) - trace->pointAt(2)) / 2);
            entity.close();
            from = intersectInfinite(m1, m2, p, p2);
            to = intersectInfinite(m1, m2, q, q2);
        } else {
            continue; // polylines are left as they are
        }
        if (!from || !to)
            continue;
        const std::string layer = layerOf(id);
        breakBetween(id, *from, *to);
        if (isLine)
            nearest.offer(from->distanceTo(p), layer);
    }
}

} // namespace

int breakPipesAtBlockPoints(ObjectId blockId, ObjectId pipeId, const std::vector<Point3d>& points,
                            std::string& pipeLayer)
{
    pipeLayer.clear();
    if (points.size() < 2)
        return 1;

    std::string blockName;
    host::geom::Extents3d extents;
    {
        ObjectPtr<host::db::BlockReference> block(blockId);
        if (!block)
            return 1;
        blockName = block->blockName();
        if (auto box = block->getGeomExtents())
            extents = *box;
    }
    // The storey the block was placed on; the current one where its layer names none.
    CString storey = shared::storeys::storeyOf(blockId);
    if (storey.IsEmpty())
        storey = shared::storeys::currentStorey();
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    TARVEXVARS* store = plantools::app::settingsStore();
    const double u = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    const double w = store ? store->getDouble("SYMBOLE_BRUCHBREITE", 2, 0.0) * u : 0.0;

    // Out of the way while picking and snapping at its own points.
    host::db::ads_name blockName_ = {0, 0};
    const bool hidden = host::db::acdbGetAdsName(blockName_, blockId) == 0 &&
                        host::db::acdbEntDel(blockName_) == host::db::RTNORM;
    {
        GETSETVAR cmdecho("CMDECHO", 5003);
        GETSETVAR pickstyle("PICKSTYLE", 5003);
        cmdecho.set(0);
        pickstyle.set(0);

        std::vector<Point3d> at;
        for (std::size_t k = 0; k < points.size() && k < kMaxPoints; ++k)
            at.push_back(toUcs(points[k]));
        const std::size_t n = at.size();
        const std::string big = upper(blockName);
        NearestLayer nearest{std::numeric_limits<double>::max(), pipeLayer};
        host::db::resbuf* filter = breakFilter();

        if (!pipeId.isNull() && n == 3 &&
            (big == "FIT_T" || big == "FIT_TF" || big == "FIT_TF_ISO45" || big == "SOBEN" ||
             big == "SUNTEN")) {
            host::db::ads_name last = {0, 0};
            ObjectId lastId;
            if (host::db::acdbEntLast(last) == host::db::RTNORM)
                (void)host::db::acdbGetObjectId(lastId, last);
            const Point3d middle = at[0] + (at[2] - at[0]) / 2;
            if (big == "SOBEN" || big == "SUNTEN") {
                breakBetween(pipeId, snapOrKeep(at[0]), snapOrKeep(at[2]));
            } else {
                const Point3d m = snapOrKeep(middle);
                breakBetween(pipeId, snapOrKeep(at[0]), snapOrKeep(at[2]));
                breakBetween(lastId, m, snapOrKeep(at[1]));
            }
        } else if (blockName == "IZKOPF") {
            const ObjectId first = pickAt(at[0], storey);
            breakBetween(first, snapOrKeep(at[0]), snapOrKeep(at[2 < n ? 2 : n - 1]));
        } else {
            if (n % 2 == 1)
                at.push_back(at.back());
            for (std::size_t pair = 0; pair + 1 < at.size(); pair += 2) {
                const Point3d p = at[pair];
                const Point3d q = at[pair + 1];
                if (w != 0.0) {
                    breakBand(p, q, w, filter, storey, nearest);
                    continue;
                }
                for (int side = 0; side < 2; ++side) {
                    const Point3d here = side == 0 ? p : q;
                    Point3d snapped = snapOrKeep(here);
                    if (snapped.distanceTo(here) > 10.0 * u)
                        snapped = here;
                    const ObjectId id = pickAt(snapped, storey);
                    if (id.isNull())
                        continue;
                    tLineSeg segment;
                    if (segment.Read(id)) {
                        const Vector3d along = segment.GetEdgePoint(1) - segment.GetEdgePoint(0);
                        const Vector3d pair3d = toWorld(q) - toWorld(p);
                        if (!along.isParallelTo(pair3d,
                                                makeVectorTolerance(0.017453292519943295))) {
                            // The second pair of a four-point block reaches a crossing line:
                            // its end inside the block moves to the block's point.
                            if (pair == 2 && n == 4 && std::fabs(segment.GetEdgePoint(0).z) <= u) {
                                for (int edge = 0; edge < 2; ++edge) {
                                    const Point3d end = segment.GetEdgePoint(edge);
                                    if (extents.isEmpty() || !extents.contains(end))
                                        continue;
                                    segment.SetEdgePoint(edge, toWorld(at[side == 0 ? 2 : 3]));
                                    (void)segment.Write();
                                    break;
                                }
                            }
                            continue;
                        }
                    }
                    const Point3d sp = snapOrKeep(p);
                    const Point3d sq = snapOrKeep(q);
                    const std::string layer = layerOf(id);
                    breakBetween(id, sp, sq);
                    nearest.offer((side == 0 ? sp : sq).distanceTo(here), layer);
                }
            }
        }
        host::db::acutRelRb(filter);
    }
    if (hidden)
        (void)host::db::acdbEntDel(blockName_);
    return 1;
}
