// SCALE, TRIM, JOIN, DRAWORDER, PURGE and MULTIPLE.
#include "platform/host/editor/ModifyCommands.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Purge.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/editor/internal/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace host::editor {

using host::db::Database;
using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Absolute distance in drawing units. It decides in JOIN whether ends meet, whether heights agree
// and whether a point lies on the line of the first object.
constexpr double kJoinTolerance = 1e-6;

// --- SCALE ------------------------------------------------------------------------------------

void scaleCommand(Editor& ed)
{
    // Each failed or cancelled answer returns before transformCommandObjects, so the objects are
    // changed in one step at the end or not at all.
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = commandObjectsToEdit(ed, *db);
    if (!ids)
        return;
    auto base = ed.getPoint("Specify base point: ");
    if (!base.ok())
        return;
    // Zero and negative input is refused at the prompt, but Enter is not. With no default factor,
    // Enter ends in the last branch below and leaves the objects as they are.
    ed.initGet(kNoZero | kNoNegative, "Reference");
    auto f = ed.getDist("Specify scale factor or [Reference]: ", base.value);
    double factor = 0.0;
    if (f.status == PromptStatus::Keyword) {
        ed.initGet(kNoZero | kNoNegative, "");
        auto from = ed.getDist("Specify reference length <1.0000>: ", base.value);
        // Enter is accepted here and stands for the default length 1.0. Other failures, such as a
        // cancel, end the command.
        if (from.status != PromptStatus::None && !from.ok())
            return;
        ed.initGet(kNoNull | kNoZero | kNoNegative, "");
        auto to = ed.getDist("Specify new length: ", base.value);
        if (!to.ok())
            return;
        // A reference length of 2 and a new length of 5 give 5 / 2 = 2.5. After Enter at the
        // reference prompt, the same new length gives 5 / 1 = 5.
        factor = to.value / (from.ok() ? from.value : 1.0);
    } else if (f.ok()) {
        factor = f.value;
    } else {
        return;
    }
    // Both prompts refuse zero and negative lengths, yet the quotient of two valid ones can still
    // overflow to infinity or underflow to zero. Writing the test as !(factor > 0.0) also catches
    // NaN, which fails every comparison.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        ed.failCommand("The scale factor must be greater than zero.");
        return;
    }
    // The picked point is in user coordinates and is converted here because the matrix acts on
    // world geometry. The distance prompts above take it unconverted.
    transformCommandObjects(ed, *ids, Matrix3d::scaling(factor, ed.ucsToWorld(base.value)),
                            "scale");
}

// --- TRIM -------------------------------------------------------------------------------------

// The cutting edges of one TRIM. An edge that is a block reference is followed into its parts
// once for the whole command, at the first pick that needs it, taking what it expands into from
// the command's share of the expansion bound: further picks use what was found (references are
// never trimmed, so their parts stay as they were).
struct CuttingEdges {
    // Grows during the command: when a trimmed curve was itself an edge, its remaining pieces are
    // appended. The erased original stays in the list and is passed over by trimAt.
    std::vector<ObjectId> ids;
    // Chains of each reference already followed, by its id. An entry costs nothing more at later
    // picks, and map nodes do not move, so a pointer to an entry stays valid while others are
    // added.
    std::map<ObjectId, std::vector<PointChain>> referenceChains;
    // One budget for all picks of the command, which is why CuttingEdges lives outside the pick
    // loop.
    host::db::WalkExpansion expansion;
};

// The edge's box for the test whether it may reach the curve: a reference's from the box kept for
// its block, which costs no walk of its parts.
std::optional<host::geom::Extents3d> edgeBox(const Entity& edge)
{
    if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(&edge)) {
        // Attributes hang on the reference and not on its block, so their boxes are added one by
        // one.
        host::geom::Extents3d box = host::db::placedBlockBox(*reference);
        for (ObjectId id : reference->attributeIds())
            if (ObjectPtr<Entity> attribute(id); attribute)
                if (auto own = attribute->getGeomExtents())
                    box.addExt(*own);
        // No box means "unknown", not "far away": trimAt keeps such an edge as a candidate.
        if (box.isEmpty())
            return std::nullopt;
        return box;
    }
    if (auto box = edge.getGeomExtents())
        return *box;
    return std::nullopt;
}

// Where the curve crosses the edge (given as its chains), as parameters of the curve. The
// crossings of the two as chains of points are drawn onto both curves in turn until they settle,
// so arcs are cut where they really cross, not at a chord of them.
std::vector<double> crossingParams(const host::db::Curve& curve, const Entity& edge,
                                   const std::vector<PointChain>& theirs)
{
    std::vector<double> params;
    // Null for an edge that is not a curve, such as a block reference. Its crossings are then
    // taken from the chains without the settling loop.
    const auto* edgeCurve = dynamic_cast<const host::db::Curve*>(&edge);
    const std::vector<PointChain> mine = entityChains(curve);
    for (const PointChain& a : mine)
        for (size_t i = 0; i + 1 < a.size(); ++i)
            for (const PointChain& b : theirs)
                for (size_t j = 0; j + 1 < b.size(); ++j) {
                    // Every segment of one is tested against every segment of the other, so the
                    // cost grows with the product of their point counts. The box test in trimAt
                    // keeps distant edges away from this.
                    auto x = segmentIntersection2d(a[i], a[i + 1], b[j], b[j + 1], true);
                    if (!x)
                        continue;
                    Point3d at = *x;
                    // Each round projects the point onto the curve and then onto the edge, which
                    // pulls a crossing of two chords towards the crossing of the true shapes. The
                    // count is fixed at 40, with no early exit once the point stops moving.
                    for (int k = 0; edgeCurve && k < 40; ++k)
                        at = edgeCurve->getClosestPointTo(curve.getClosestPointTo(at));
                    // The loop ends on the edge, and without an edge curve the point still lies on
                    // a chord. This last projection puts it on the curve, where a parameter can be
                    // asked for.
                    at = curve.getClosestPointTo(at);
                    if (auto p = curve.getParamAtPoint(at))
                        params.push_back(*p);
                }
    std::sort(params.begin(), params.end());
    // A crossing at a vertex shared by two segments is found once for each. Sorted first, 2.0,
    // 2.0, 5.0 becomes 2.0, 5.0. This works per edge; trimAt merges the lists of several edges
    // without repeating it.
    params.erase(std::unique(params.begin(), params.end(),
                             [](double a, double b) { return std::abs(a - b) < 1e-9; }),
                 params.end());
    return params;
}

// Cuts the picked part of the curve away between the crossings nearest the pick on either
// side (or to the curve's end); the new pieces take the edges' list where the curve was. False
// when the edges' block references cannot be followed within the command's share of the
// expansion bound: the command is then refused, the curve untouched.
bool trimAt(Editor& ed, Database& db, ObjectId id, const Point3d& pick, CuttingEdges& edges)
{
    // Anything that is not a curve, block references included, fails to open here. The result is
    // still true, as true means that the command may go on to the next pick, not that something
    // was cut.
    ObjectPtr<host::db::Curve> curve(id, OpenMode::ForWrite);
    if (!curve) {
        ed.commandLine().printLine("Cannot trim this object.");
        return true;
    }
    const auto box = curve->getGeomExtents();
    // Edges far from the curve need not be followed point by point.
    std::vector<ObjectId> near;
    // The first loop only filters the edges and adds up what they would expand into; the second
    // does the costly work. A refusal therefore comes before any reference is followed.
    std::uint64_t toExpand = 0;
    for (ObjectId edgeId : edges.ids) {
        // The curve does not cut itself, and edges erased by earlier picks of the same command are
        // passed over.
        if (edgeId == id || edgeId.isErased())
            continue;
        ObjectPtr<Entity> edge(edgeId);
        if (!edge)
            continue;
        if (const auto other = edgeBox(*edge); box && other) {
            const Point3d &a = box->minPoint(), &b = box->maxPoint();
            const Point3d &c = other->minPoint(), &d = other->maxPoint();
            // Boxes are compared in x and y only, as the crossings are also searched in 2D: an
            // edge at another height still cuts. The 1e-9 margin keeps edges that just touch the
            // curve's box.
            if (c.x > b.x + 1e-9 || d.x < a.x - 1e-9 || c.y > b.y + 1e-9 || d.y < a.y - 1e-9)
                continue;
        }
        near.push_back(edgeId);
        if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(edge.get());
            reference && !edges.referenceChains.count(edgeId)) {
            // Only references not yet in referenceChains count, so an edge followed at the first
            // pick adds nothing at the second.
            const std::uint64_t objects = host::db::expandedObjects(*reference);
            // The sum stops at kEndlessExpansion instead of wrapping round. With 10 already
            // counted, any number above kEndlessExpansion - 10 sets the total to that bound; a
            // wrapped sum could look small enough to pass the test below.
            toExpand = objects > host::db::kEndlessExpansion - toExpand
                           ? host::db::kEndlessExpansion
                           : toExpand + objects;
        }
    }
    // Told before any edge is followed: the references this pick needs are more than is left.
    if (toExpand > edges.expansion->left()) {
        ed.failPartly("Not trimmed: the cutting edges' " + host::db::expansionBoundText() + ".");
        return false;
    }
    std::vector<double> cuts;
    for (ObjectId edgeId : near) {
        ObjectPtr<Entity> edge(edgeId);
        if (!edge)
            continue;
        std::vector<PointChain> own;
        // Points either to this edge's own chains or to the kept ones of a reference, so kept
        // chains are not copied at each pick.
        const std::vector<PointChain>* chains = &own;
        if (dynamic_cast<const host::db::BlockReference*>(edge.get())) {
            auto kept = edges.referenceChains.find(edgeId);
            // The first pick that needs this reference expands it and charges the shared budget.
            // Later picks find the entry and skip the call.
            if (kept == edges.referenceChains.end())
                kept = edges.referenceChains
                           .emplace(edgeId, entityChains(*edge, &edges.expansion.budget()))
                           .first;
            chains = &kept->second;
        } else {
            own = entityChains(*edge);
        }
        for (double p : crossingParams(*curve, *edge, *chains))
            cuts.push_back(p);
    }
    // The lists of the separate edges are each sorted but were appended one after another. Both
    // branches below rely on one ascending order.
    std::sort(cuts.begin(), cuts.end());
    const auto picked = curve->getParamAtPoint(curve->getClosestPointTo(pick));
    // When the curve gives no parameter for the picked point, its start counts as the pick.
    const double at = picked ? *picked : curve->startParam();
    host::db::EntityList keep;
    if (auto* circle = dynamic_cast<host::db::Circle*>(curve.get())) {
        // One crossing does not bound a part of a circle: two are needed to say where the removed
        // arc begins and ends.
        if (cuts.size() < 2) {
            ed.commandLine().printLine(
                "A circle needs two crossings with the edges to be trimmed.");
            return true;
        }
        // The part between the crossings around the pick goes; the rest stays as an arc.
        auto next = std::upper_bound(cuts.begin(), cuts.end(), at);
        // The search wraps past the circle's start. With crossings 1.0 and 4.0, a pick at 2.0
        // gives from 1.0 and to 4.0; a pick at 5.0 or at 0.5 gives from 4.0 and to 1.0, the part
        // that runs through the start.
        const double to = next == cuts.end() ? cuts.front() : *next;
        const double from = next == cuts.begin() ? cuts.back() : *(next - 1);
        // The new arc starts where the removed part ends and ends where that part starts, hence
        // the order to, from. For the pick at 2.0 above it runs from 4.0 through the circle's
        // start to 1.0.
        keep.push_back(std::make_unique<host::db::Arc>(circle->center(), circle->normal(),
                                                       circle->radius(), to, from));
        // The arc is built from geometry alone, so the circle's properties are handed over
        // explicitly.
        keep.back()->setPropertiesFrom(*circle);
    } else {
        if (curve->isClosed()) {
            ed.commandLine().printLine(std::string("Cannot trim a closed ") + curve->dxfName() +
                                       ".");
            return true;
        }
        const double s = curve->startParam(), e = curve->endParam();
        // Scales with the parameter range but stays at least 1e-9: a range of 1000 gives 1e-6.
        // Crossings this close to an end are dropped, as cutting there would leave a piece of
        // practically no length.
        const double eps = 1e-9 * std::max(1.0, std::abs(e - s));
        std::optional<double> lo, hi;
        for (double c : cuts) {
            if (c <= s + eps || c >= e - eps)
                continue;
            // As cuts ascend, the last one below the pick stays in lo and the first one above it
            // stays in hi. With cuts 3 and 7 on a curve from 0 to 10, a pick at 5 gives lo 3 and
            // hi 7, and a pick at 1 gives only hi 3.
            if (c < at)
                lo = c;
            else if (c > at && !hi)
                hi = c;
        }
        if (!lo && !hi) {
            ed.commandLine().printLine("Object does not intersect an edge.");
            return true;
        }
        std::vector<double> split;
        if (lo)
            split.push_back(*lo);
        if (hi)
            split.push_back(*hi);
        auto pieces = curve->getSplitCurves(split);
        // The index of the dropped piece is only right when each split point added exactly one
        // piece, so any other number is refused before the curve is touched.
        if (!pieces || pieces->size() != split.size() + 1) {
            ed.commandLine().printLine(std::string("Cannot trim a ") + curve->dxfName() + ".");
            return true;
        }
        // Pieces run start..lo, lo..hi, hi..end: the one holding the pick goes.
        const size_t drop = lo ? 1 : 0;
        for (size_t i = 0; i < pieces->size(); ++i)
            if (i != drop)
                keep.push_back(std::move((*pieces)[i]));
    }
    // Reached only after all checks have passed; the returns above leave the curve whole.
    curve->erase();
    curve.close();
    const bool wasEdge = std::find(edges.ids.begin(), edges.ids.end(), id) != edges.ids.end();
    for (auto& piece : keep) {
        auto added = db.appendToModelSpace(std::move(piece));
        if (!added) {
            ed.failCommand("Cannot add the part that stays: " + added.error().message);
            return true;
        }
        // The pieces go on cutting at later picks as the whole curve did.
        if (wasEdge)
            edges.ids.push_back(*added);
    }
    return true;
}

void trimCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    ed.commandLine().printLine("Current settings: Projection=UCS, Edge=None");
    ed.commandLine().printLine("Select cutting edges ...");
    auto chosen = selectObjects(ed, *db, "Select objects or <select all>: ");
    CuttingEdges edges;
    if (chosen.ok()) {
        // The chosen edges are fixed before the first pick. A curve may be an edge and be trimmed
        // as well, since trimAt leaves it out of its own cutting.
        edges.ids = chosen.value;
    } else if (chosen.status == PromptStatus::None) {
        // Every object shown: those on layers that are off or frozen cut nothing.
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space ? space->entityIds() : std::vector<ObjectId>{})
            if (ObjectPtr<Entity> e(id); e && !onHiddenLayer(*e))
                edges.ids.push_back(id);
    } else {
        return;
    }
    // Picks go on until getPoint returns no point, for instance at Enter or cancel, or until
    // trimAt refuses. A pick that hits nothing only prints a message and asks again.
    for (;;) {
        auto pick = ed.getPoint("Select object to trim: ");
        if (!pick.ok())
            return;
        // Hit test and trimming work in world coordinates; the message below shows the point in
        // the user coordinates it was given in.
        const Point3d world = ed.ucsToWorld(pick.value);
        auto hit = entityAtPoint(*db, world, ed.pickTolerance());
        if (!hit) {
            ed.commandLine().printLine("No object found at " + Editor::formatPoint(pick.value) +
                                       ".");
            continue;
        }
        if (!trimAt(ed, *db, *hit, world, edges))
            return;
    }
}

// --- JOIN -------------------------------------------------------------------------------------

// A piece of a chain: vertices with the bulge of the segment that leaves each.
using Chain = std::vector<host::db::LwVertex>;

// Turns a line, an arc or an open polyline into a vertex chain and stores its height in
// *elevation. Returns nothing for other types, sloping lines, closed polylines and shapes whose
// normal is not +Z; *elevation is then left untouched.
std::optional<Chain> chainOf(const Entity& e, double* elevation)
{
    // A normal along -Z is refused too: seen from above, the turning sense of the arcs would be
    // reversed and polyline coordinates would not match world x and y.
    const auto flat = [](const Vector3d& n) { return n.isParallelTo(Vector3d::kZAxis) && n.z > 0; };
    const auto vertex = [](const Point3d& p, double bulge) {
        host::db::LwVertex v;
        v.point = Point2d(p.x, p.y);
        v.bulge = bulge;
        return v;
    };
    if (const auto* l = dynamic_cast<const host::db::Line*>(&e)) {
        if (std::abs(l->start().z - l->end().z) > kJoinTolerance)
            return std::nullopt;
        *elevation = l->start().z;
        return Chain{vertex(l->start(), 0.0), vertex(l->end(), 0.0)};
    }
    if (const auto* a = dynamic_cast<const host::db::Arc*>(&e)) {
        if (!flat(a->normal()))
            return std::nullopt;
        const double sweep = a->endParam() - a->startParam();
        *elevation = a->center().z;
        // A bulge is the tangent of a quarter of the swept angle. A half circle has sweep pi and
        // bulge tan(pi/4) = 1; a quarter circle gives tan(pi/8), about 0.414. The end vertex gets
        // 0, as no segment leaves it.
        return Chain{vertex(*a->getPointAtParam(a->startParam()), std::tan(sweep / 4)),
                     vertex(*a->getPointAtParam(a->endParam()), 0.0)};
    }
    if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(&e)) {
        if (p->isClosed() || p->numVerts() < 2 || !flat(p->normal()))
            return std::nullopt;
        Chain chain;
        // In an open polyline no segment leaves the last vertex, so its bulge is set to 0 whatever
        // is stored there. The last vertex of a chain has bulge 0 in all three cases.
        for (unsigned i = 0; i < p->numVerts(); ++i)
            chain.push_back(vertex(Point3d(p->getPoint2dAt(i).x, p->getPoint2dAt(i).y, 0.0),
                                   i + 1 < p->numVerts() ? p->getBulgeAt(i) : 0.0));
        *elevation = p->elevation();
        return chain;
    }
    return std::nullopt;
}

// A bulge belongs to the vertex its segment leaves, so running backwards moves it to the other end
// and flips its sign. A(0.5), B(-0.2), C(0) becomes C(0.2), B(-0.5), A(0).
Chain reversed(const Chain& c)
{
    Chain out;
    for (size_t i = c.size(); i-- > 0;) {
        host::db::LwVertex v = c[i];
        v.bulge = i > 0 ? -c[i - 1].bulge : 0.0;
        out.push_back(v);
    }
    return out;
}

bool samePoint(const Point2d& a, const Point2d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= kJoinTolerance;
}

// Collinear lines become one line over all of them; lines, arcs and open polylines that meet end
// to end become one polyline. Objects that join nothing stay as they are.
void joinCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto chosen =
        selectObjects(ed, *db, "Select source object or multiple objects to join at once: ");
    if (!chosen.ok())
        return;
    std::vector<ObjectId> ids = chosen.value;
    // A single object is taken as the source, and a second selection supplies the rest. Enter
    // there leaves one id and ends in "0 objects joined."; cancel ends without a message.
    if (ids.size() == 1) {
        auto more = selectObjects(ed, *db, "Select objects to join: ");
        if (more.status == PromptStatus::Cancel)
            return;
        for (ObjectId id : more.ok() ? more.value : std::vector<ObjectId>{})
            if (id != ids.front())
                ids.push_back(id);
    }
    // Joined objects are replaced: one on a locked layer would stay beside its copy.
    ids = withoutLocked(ed, ids);
    if (ids.size() < 2) {
        ed.commandLine().printLine("0 objects joined.");
        return;
    }
    // All lines on one straight: the first takes the two outermost ends.
    {
        ObjectPtr<host::db::Line> first(ids.front());
        // False at once when the first object is not a line. The same objects then go on to the
        // polyline attempt below, as they do when any later one is not a line or lies off the
        // straight.
        bool collinear = static_cast<bool>(first);
        Point3d origin;
        Vector3d dir;
        if (first) {
            origin = first->start();
            dir = (first->end() - first->start()).normal();
        }
        first.close();
        // Both start at 0, the position of the first line's start, measured along its direction. A
        // line of length zero has no direction, and the loop gives up on it.
        double lo = 0.0, hi = 0.0;
        for (ObjectId id : ids) {
            ObjectPtr<host::db::Line> l(id);
            if (!collinear || !l || dir.isZeroLength()) {
                collinear = false;
                break;
            }
            for (const Point3d& p : {l->start(), l->end()}) {
                // Distance of the point along the first line; the next test measures how far the
                // point lies beside it. With a first line from 0 to 10 and a second from 15 to 20,
                // lo stays 0 and hi becomes 20, so gaps are bridged too.
                const double t = (p - origin).dotProduct(dir);
                if ((origin + dir * t).distanceTo(p) > kJoinTolerance) {
                    // This break leaves only the loop over the two ends. The flag makes the next
                    // object end the outer loop.
                    collinear = false;
                    break;
                }
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        }
        if (collinear) {
            for (size_t i = 1; i < ids.size(); ++i)
                if (ObjectPtr<Entity> e(ids[i], OpenMode::ForWrite); e)
                    e->erase();
            ObjectPtr<host::db::Line> line(ids.front(), OpenMode::ForWrite);
            if (!line) {
                ed.failCommand("Cannot change the line the others join.");
                return;
            }
            // The first line keeps its identity and direction and is stretched in place, so no new
            // object is created in this case.
            line->setStartPoint(origin + dir * lo);
            line->setEndPoint(origin + dir * hi);
            ed.commandLine().printLine(std::to_string(ids.size()) + " lines joined into 1 line");
            return;
        }
    }
    // End to end into one polyline, the first joinable object as the source.
    struct Piece {
        // Kept beside the chain so that exactly the objects that went into the result are erased
        // at the end.
        ObjectId id;
        Chain chain;
    };
    std::vector<Piece> pieces;
    double elevation = 0.0;
    for (ObjectId id : ids) {
        ObjectPtr<Entity> e(id);
        double z = 0.0;
        auto chain = e ? chainOf(*e, &z) : std::nullopt;
        if (!chain)
            continue;
        // The first object that yields a chain sets the height and is the source. Later ones at
        // another height are left out, as one polyline has a single elevation.
        if (pieces.empty())
            elevation = z;
        else if (std::abs(z - elevation) > kJoinTolerance)
            continue;
        pieces.push_back({id, *chain});
    }
    if (pieces.empty()) {
        ed.commandLine().printLine("0 objects joined.");
        return;
    }
    Chain joined = pieces.front().chain;
    std::vector<ObjectId> used{pieces.front().id};
    std::vector<bool> taken(pieces.size(), false);
    taken[0] = true;
    // Passes repeat while something was added, because a piece may only touch the chain after a
    // later one has joined it. With A 0-1, C 2-3 and B 1-2, the first pass adds B and the second
    // adds C. Each further pass needs a newly taken piece, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 1; i < pieces.size(); ++i) {
            if (taken[i])
                continue;
            const Chain& c = pieces[i].chain;
            Chain add;
            bool atEnd = true;
            // The end of the chain is tried before its start, and add is turned so that it runs in
            // the chain's direction. Where several pieces meet at one point, the first in
            // selection order is taken.
            if (samePoint(joined.back().point, c.front().point))
                add = c;
            else if (samePoint(joined.back().point, c.back().point))
                add = reversed(c);
            else if (samePoint(joined.front().point, c.back().point))
                add = c, atEnd = false;
            else if (samePoint(joined.front().point, c.front().point))
                add = reversed(c), atEnd = false;
            else
                continue;
            if (atEnd) {
                // The meeting point is in both chains. The vertex already there stays and takes
                // the bulge of the segment that now leaves it; the piece's own first vertex is
                // skipped.
                joined.back().bulge = add.front().bulge;
                joined.insert(joined.end(), add.begin() + 1, add.end());
            } else {
                joined.erase(joined.begin());
                joined.insert(joined.begin(), add.begin(), add.end());
            }
            taken[i] = true;
            used.push_back(pieces[i].id);
            grew = true;
        }
    }
    if (used.size() < 2) {
        ed.commandLine().printLine("0 objects joined.");
        return;
    }
    auto polyline = std::make_unique<host::db::LwPolyline>();
    // Three lines round a triangle give four vertices, the last on the first. The repeated vertex
    // is dropped and the closed flag supplies the last side, whose bulge sits on the vertex before
    // it.
    const bool closed = joined.size() > 3 && samePoint(joined.front().point, joined.back().point);
    if (closed)
        joined.pop_back();
    for (const host::db::LwVertex& v : joined)
        polyline->appendVertex(v);
    polyline->setClosed(closed);
    polyline->setElevation(elevation);
    {
        // Layer, colour and the like come from the source piece, not from the pieces joined to it.
        ObjectPtr<Entity> source(used.front());
        polyline->setPropertiesFrom(*source);
    }
    if (auto added = db->appendToModelSpace(std::move(polyline)); !added) {
        ed.failCommand("Cannot add the polyline: " + added.error().message);
        return;
    }
    // The originals go only after the polyline is in the drawing, so a failed append leaves them
    // all in place.
    for (ObjectId id : used)
        if (ObjectPtr<Entity> e(id, OpenMode::ForWrite); e)
            e->erase();
    ed.commandLine().printLine(std::to_string(used.size()) + " objects joined into 1 polyline");
    // Counted from the ids left after the locked ones were taken out, so objects on locked layers
    // are not in this number.
    if (used.size() < ids.size())
        ed.commandLine().printLine(std::to_string(ids.size() - used.size()) +
                                   " object(s) could not be joined.");
}

// --- DRAWORDER --------------------------------------------------------------------------------

void draworderCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = commandObjectsToEdit(ed, *db);
    if (!ids)
        return;
    ed.initGet(0, "Above Under Front Back");
    auto how = ed.getKword(
        "Enter object ordering option [Above objects/Under objects/Front/Back] <Back>: ");
    if (how.status != PromptStatus::None && !how.ok())
        return;
    const std::string option = how.ok() ? how.value : "Back";
    // Stays null for Front and Back, which need no reference object.
    ObjectId target;
    if (option == "Above" || option == "Under") {
        auto refs = selectObjects(ed, *db, "Select reference objects: ");
        if (!refs.ok())
            return;
        // Above all of them, or under all of them.
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        const std::vector<ObjectId> order = entitiesInDrawOrder(*space);
        // Walks the drawing order, not the selection order. Under keeps the first match and Above
        // the last, so the target is the outermost reference on that side. Objects being moved are
        // skipped, as they cannot serve as their own reference.
        for (ObjectId id : order)
            if (std::find(refs.value.begin(), refs.value.end(), id) != refs.value.end() &&
                std::find(ids->begin(), ids->end(), id) == ids->end()) {
                if (option == "Under" && target.isNull())
                    target = id;
                else if (option == "Above")
                    target = id;
            }
        if (target.isNull()) {
            ed.commandLine().printLine("No reference object apart from the ones to move.");
            return;
        }
    }
    // Asked for after all prompts are answered, so a cancelled command does not get as far as the
    // order table.
    auto tableId = host::db::sortentsTableOf(db->modelSpaceId(), true);
    if (!tableId) {
        ed.failCommand("Cannot change the draw order: " + tableId.error().message);
        return;
    }
    ObjectPtr<host::db::SortentsTable> table(*tableId, OpenMode::ForWrite);
    tvx::Status st = option == "Above"   ? table->moveAbove(*ids, target)
                     : option == "Under" ? table->moveBelow(*ids, target)
                     : option == "Front" ? table->moveToTop(*ids)
                                         : table->moveToBottom(*ids);
    if (!st)
        ed.failCommand("Cannot change the draw order: " + st.error().message);
}

// --- PURGE ------------------------------------------------------------------------------------

// Unused blocks and layers whose names match the host's wildcards go, again and again while
// taking one away frees another (a block that alone used a layer or another block).
void purgeCommand(Editor& ed)
{
    Database* db = commandDrawing(ed);
    if (!db)
        return;
    ed.initGet(0, "Blocks LAyers All");
    auto type = ed.getKword("Enter type of unused objects to purge [Blocks/LAyers/All] <All>: ");
    if (type.status != PromptStatus::None && !type.ok())
        return;
    // The comparisons below need the keyword spelled as in initGet, capitals included: "LAyers",
    // not "Layers".
    const std::string kind = type.ok() ? type.value : "All";
    auto names = ed.getString("Enter name(s) to purge <*>: ", true);
    if (!names.ok())
        return;
    const std::string patterns = names.value.empty() ? "*" : names.value;
    std::vector<ObjectId> candidates;
    // Gathers by name only. Whether a record is really unused is left to purgeRounds, which gets
    // blocks and layers in one list so that a block's removal can free a layer.
    const auto collect = [&](ObjectId tableId) {
        ObjectPtr<host::db::SymbolTable> table(tableId);
        for (ObjectId id : table ? table->liveRecordIds() : std::vector<ObjectId>{})
            if (ObjectPtr<host::db::SymbolTableRecord> r(id); r && wcMatch(r->name(), patterns))
                candidates.push_back(id);
    };
    if (kind != "LAyers")
        collect(db->blockTableId());
    if (kind != "Blocks")
        collect(db->layerTableId());
    int blocks = 0, layers = 0;
    // Round by round, as taking one away frees another (a block that alone used a layer or
    // another block).
    for (const std::vector<ObjectId>& round : host::db::purgeRounds(*db, candidates)) {
        // Rounds must be worked through in order: a record in a later one may still be used by a
        // block that an earlier one removes.
        for (ObjectId id : round) {
            ObjectPtr<host::db::SymbolTableRecord> r(id, OpenMode::ForWrite);
            if (!r)
                continue;
            const bool isLayer = dynamic_cast<host::db::LayerTableRecord*>(r.get()) != nullptr;
            // Printed before the erase, while the record and its name are still there.
            ed.commandLine().printLine(std::string("Deleting ") + (isLayer ? "layer" : "block") +
                                       " \"" + r->name() + "\".");
            // A block's contents go with it, and with them what they used.
            if (auto* block = dynamic_cast<host::db::BlockTableRecord*>(r.get()))
                for (ObjectId part : block->entityIds())
                    if (ObjectPtr<Entity> e(part, OpenMode::ForWrite); e)
                        (void)e->erase();
            // The first record that cannot be erased ends the command, without the closing counts.
            // What was deleted before it is not restored here.
            if (!r->erase()) {
                ed.failCommand("Cannot delete \"" + r->name() + "\".");
                return;
            }
            ++(isLayer ? layers : blocks);
        }
    }
    // With All both summaries are printed, one for each table; otherwise only the one for the
    // chosen type.
    if (kind != "LAyers")
        ed.commandLine().printLine(blocks ? std::to_string(blocks) + " block(s) deleted."
                                          : "No unreferenced blocks found.");
    if (kind != "Blocks")
        ed.commandLine().printLine(layers ? std::to_string(layers) + " layer(s) deleted."
                                          : "No unreferenced layers found.");
}

// --- MULTIPLE ---------------------------------------------------------------------------------

void multipleCommand(Editor& ed)
{
    auto name = ed.getString("Enter command name to repeat: ", false);
    if (!name.ok() || name.value.empty())
        return;
    // Looked up before repeating starts, so a mistyped name is reported once and nothing is
    // repeated.
    const Command* cmd = ed.commandStack().lookupTyped(name.value);
    if (!cmd) {
        ed.failCommand("Unknown command \"" + text::upper(name.value) + "\".");
        return;
    }
    // Compares the name of the command found, not the typed text, so another spelling that leads
    // to MULTIPLE is refused as well.
    if (cmd->globalName == "MULTIPLE") {
        ed.failCommand("MULTIPLE does not repeat itself.");
        return;
    }
    ed.repeatCommand(name.value);
}

} // namespace

// The commands keep a pointer to the editor, so it must outlive its command stack's entries. The
// two commands that begin with commandObjectsToEdit are registered with kCmdUsePickSet, the others
// with kCmdModal.
void registerModifyCommands(Editor& editor)
{
    Editor* ed = &editor;
    const auto add = [&](const char* name, int flags, void (*fn)(Editor&)) {
        // The inner lambda copies the editor pointer and the function pointer, because it runs
        // long after this function and its parameters are gone.
        editor.commandStack().addCommand(kHostCommandGroup, name, name, flags,
                                         [ed, fn] { fn(*ed); });
    };
    add("SCALE", kCmdUsePickSet, scaleCommand);
    add("TRIM", kCmdModal, trimCommand);
    add("JOIN", kCmdModal, joinCommand);
    add("DRAWORDER", kCmdUsePickSet, draworderCommand);
    add("PURGE", kCmdModal, purgeCommand);
    add("MULTIPLE", kCmdModal, multipleCommand);
}

} // namespace host::editor
