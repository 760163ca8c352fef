// Selection filters with the host's wildcards, and selection by point, window, polygon, fence.
#include "platform/host/editor/Selection.h"

#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/PolygonMesh.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/editor/internal/Text.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace host::editor {

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

char fold(char c, bool ignoreCase)
{
    return ignoreCase ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
}

bool matchOne(std::string_view t, std::string_view p, bool ic)
{
    size_t ti = 0, pi = 0;
    // Backtracking over the last "*" keeps this linear in practice.
    size_t starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        bool advanced = false;
        if (pi < p.size()) {
            char pc = p[pi];
            char tc = t[ti];
            if (pc == '*') {
                starP = pi++;
                starT = ti;
                continue;
            }
            size_t next = pi + 1;
            bool ok = false;
            if (pc == '`' && pi + 1 < p.size()) {
                ok = fold(p[pi + 1], ic) == fold(tc, ic);
                next = pi + 2;
            } else if (pc == '?') {
                ok = true;
            } else if (pc == '#') {
                ok = std::isdigit(static_cast<unsigned char>(tc));
            } else if (pc == '@') {
                ok = std::isalpha(static_cast<unsigned char>(tc)) ||
                     static_cast<unsigned char>(tc) >= 0x80;
            } else if (pc == '.') {
                ok = !std::isalnum(static_cast<unsigned char>(tc)) &&
                     static_cast<unsigned char>(tc) < 0x80;
            } else if (pc == '[') {
                size_t close = p.find(']', pi + 2);
                if (close == std::string_view::npos) {
                    ok = fold(pc, ic) == fold(tc, ic);
                } else {
                    std::string_view set = p.substr(pi + 1, close - pi - 1);
                    bool negate = !set.empty() && set.front() == '~' && set.size() > 1;
                    if (negate)
                        set.remove_prefix(1);
                    bool in = false;
                    for (size_t i = 0; i < set.size(); ++i) {
                        if (i + 2 < set.size() && set[i + 1] == '-') {
                            if (fold(tc, ic) >= fold(set[i], ic) &&
                                fold(tc, ic) <= fold(set[i + 2], ic))
                                in = true;
                            i += 2;
                        } else if (fold(set[i], ic) == fold(tc, ic)) {
                            in = true;
                        }
                    }
                    ok = in != negate;
                    next = close + 1;
                }
            } else {
                ok = fold(pc, ic) == fold(tc, ic);
            }
            if (ok) {
                pi = next;
                ++ti;
                advanced = true;
            }
        }
        if (!advanced) {
            if (starP == std::string_view::npos)
                return false;
            pi = starP + 1;
            ti = ++starT;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool wcMatch(std::string_view text, std::string_view pattern, bool ignoreCase)
{
    size_t start = 0;
    for (size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && pattern[i] == '`') {
            ++i;
            continue;
        }
        if (i == pattern.size() || pattern[i] == ',') {
            std::string_view alt = pattern.substr(start, i - start);
            bool negate = !alt.empty() && alt.front() == '~';
            if (negate)
                alt.remove_prefix(1);
            if (matchOne(text, alt, ignoreCase) != negate)
                return true;
            start = i + 1;
        }
    }
    return false;
}

// ---- filters --------------------------------------------------------------------------------

struct SelectionFilter::Node {
    enum class Kind { And, Or, Xor, Not, Test };
    Kind kind = Kind::And;
    host::db::TypedValue test;
    std::vector<std::unique_ptr<Node>> children;
};

SelectionFilter::SelectionFilter() = default;
SelectionFilter::~SelectionFilter() = default;
SelectionFilter::SelectionFilter(SelectionFilter&&) noexcept = default;
SelectionFilter& SelectionFilter::operator=(SelectionFilter&&) noexcept = default;

bool SelectionFilter::empty() const
{
    return !m_root || m_root->children.empty();
}

namespace {

// Groups of texts a filter tests too: style (7), height (40), width factor (41), rotation (50)
// and obliquing angle (51); reals compare within rounding.
bool isTextGroup(int code)
{
    return code == 7 || code == 40 || code == 41 || code == 50 || code == 51;
}

bool sameFilterReal(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

bool testTextGroup(const host::db::TypedValue& g, const host::db::Entity& e)
{
    const auto* text = dynamic_cast<const host::db::Text*>(&e);
    const auto* mtext = dynamic_cast<const host::db::MText*>(&e);
    if (!text && !mtext)
        return false;
    switch (g.code()) {
    case 7: {
        host::db::ObjectPtr<host::db::TextStyleTableRecord> style(text ? text->textStyle()
                                                                       : mtext->textStyle());
        return style && wcMatch(style->name(), g.asString());
    }
    case 40:
        return sameFilterReal(text ? text->height() : mtext->textHeight(), g.asDouble());
    case 41:
        return sameFilterReal(text ? text->widthFactor() : mtext->width(), g.asDouble());
    case 50:
        return sameFilterReal(text ? text->rotation() : mtext->rotation(), g.asDouble());
    case 51:
        return text && sameFilterReal(text->oblique(), g.asDouble());
    default:
        return false;
    }
}

} // namespace

tvx::Result<SelectionFilter> SelectionFilter::fromGroups(const host::db::ResultBuffer& groups)
{
    using R = tvx::Result<SelectionFilter>;
    using Kind = Node::Kind;
    auto root = std::make_unique<Node>();
    std::vector<Node*> stack{root.get()};
    for (const host::db::TypedValue& g : groups) {
        if (g.code() == -4) {
            const std::string op = text::upper(g.asString());
            if (op.size() > 1 && op.front() == '<') {
                const std::string name = op.substr(1);
                Kind kind = name == "AND"   ? Kind::And
                            : name == "OR"  ? Kind::Or
                            : name == "XOR" ? Kind::Xor
                            : name == "NOT" ? Kind::Not
                                            : Kind::Test;
                if (kind == Kind::Test)
                    return R::failure(1, "Unsupported filter operator \"" + g.asString() + "\".");
                auto node = std::make_unique<Node>();
                node->kind = kind;
                Node* raw = node.get();
                stack.back()->children.push_back(std::move(node));
                stack.push_back(raw);
            } else if (op.size() > 1 && op.back() == '>') {
                const std::string name = op.substr(0, op.size() - 1);
                Node* open = stack.back();
                const char* expected = open->kind == Kind::And   ? "AND"
                                       : open->kind == Kind::Or  ? "OR"
                                       : open->kind == Kind::Xor ? "XOR"
                                                                 : "NOT";
                if (stack.size() == 1 || name != expected)
                    return R::failure(2, "Unbalanced filter operator \"" + g.asString() + "\".");
                if ((open->kind == Kind::Not && open->children.size() != 1) ||
                    (open->kind == Kind::Xor && open->children.size() != 2) ||
                    open->children.empty())
                    return R::failure(3, "Wrong number of operands for \"" + g.asString() + "\".");
                stack.pop_back();
            } else {
                return R::failure(1, "Unsupported filter operator \"" + g.asString() + "\".");
            }
            continue;
        }
        if (g.code() != 0 && g.code() != 2 && g.code() != 8 && g.code() != 6 && g.code() != 62 &&
            !isTextGroup(g.code()))
            return R::failure(4, "Selection filters do not test group " + std::to_string(g.code()) +
                                     ".");
        auto node = std::make_unique<Node>();
        node->kind = Kind::Test;
        node->test = g;
        stack.back()->children.push_back(std::move(node));
    }
    if (stack.size() != 1)
        return R::failure(2, "Unbalanced filter operators.");
    SelectionFilter filter;
    filter.m_root = std::move(root);
    return filter;
}

namespace {

bool testNode(const SelectionFilter::Node& node, const host::db::Entity& e);

bool testGroup(const host::db::TypedValue& g, const host::db::Entity& e)
{
    switch (g.code()) {
    case 0:
        return wcMatch(e.dxfName(), g.asString());
    case 2: {
        auto* ref = dynamic_cast<const host::db::BlockReference*>(&e);
        return ref && wcMatch(ref->blockName(), g.asString());
    }
    case 8:
        return wcMatch(e.layer(), g.asString());
    case 6:
        return wcMatch(e.linetype(), g.asString());
    case 62:
        return e.colorIndex() == g.asInt();
    default:
        return isTextGroup(g.code()) && testTextGroup(g, e);
    }
}

} // namespace

bool SelectionFilter::matches(const host::db::Entity& entity) const
{
    return !m_root || testNode(*m_root, entity);
}

namespace {

bool testNode(const SelectionFilter::Node& node, const host::db::Entity& e)
{
    using Kind = SelectionFilter::Node::Kind;
    switch (node.kind) {
    case Kind::Test:
        return testGroup(node.test, e);
    case Kind::And:
        for (const auto& c : node.children)
            if (!testNode(*c, e))
                return false;
        return true;
    case Kind::Or:
        for (const auto& c : node.children)
            if (testNode(*c, e))
                return true;
        return false;
    case Kind::Xor:
        return testNode(*node.children[0], e) != testNode(*node.children[1], e);
    case Kind::Not:
        return !testNode(*node.children[0], e);
    }
    return false;
}

// Whether the block's entities are drawn in an order a table of their own gives.
bool hasDrawOrderTable(const host::db::BlockTableRecord& block)
{
    const auto* dict = host::db::cast<host::db::Dictionary>(block.extensionDictionary().object());
    return dict && host::db::cast<host::db::SortentsTable>(dict->getAt("ACAD_SORTENTS").object());
}

// A layout's own paper viewport is the sheet itself: no pick takes it.
bool isSheetViewport(const host::db::Entity& e)
{
    const auto* vp = dynamic_cast<const host::db::Viewport*>(&e);
    return vp && vp->number() == 1;
}

template <typename Fn> void forEachEntity(const host::db::Database& db, bool allSpaces, Fn fn)
{
    std::vector<ObjectId> spaces{allSpaces ? db.modelSpaceId() : pickSpaceId(db)};
    if (allSpaces)
        spaces.push_back(db.paperSpaceId());
    for (ObjectId spaceId : spaces) {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(spaceId);
        if (!space)
            continue;
        // Bottom first, so that a pick among equally near entities takes the topmost.
        const std::vector<ObjectId> ids = host::db::entitiesInDrawOrder(*space);
        for (ObjectId id : ids) {
            host::db::ObjectPtr<host::db::Entity> e(id);
            if (e && !e->isErased() && (allSpaces || !isSheetViewport(*e)))
                fn(id, *e);
        }
    }
}

} // namespace

bool onHiddenLayer(const host::db::Entity& entity)
{
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(entity.layerId());
    return layer && (layer->isOff() || layer->isFrozen());
}

bool onLockedLayer(const host::db::Entity& entity)
{
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(entity.layerId());
    return layer && layer->isLocked();
}

ObjectId pickSpaceId(const host::db::Database& db)
{
    // Worked in a viewport of a sheet, picks take the model space it shows.
    return host::db::currentLayoutName(db) == host::db::kModelLayout ||
                   host::db::inViewportModelSpace(db)
               ? db.modelSpaceId()
               : db.paperSpaceId();
}

namespace {

// The entities of the pick space that may meet the plan box from `min` to `max`, bottom first.
// Without a draw-order table model space is drawn in the order it holds its entities, the order
// of the plan index's answer: only the entities near the box are looked at. Otherwise (paper
// space, an order table) every entity is.
template <typename Fn>
void forEachEntityMeeting(const host::db::Database& db, const Point3d& min, const Point3d& max,
                          Fn fn)
{
    const ObjectId spaceId = pickSpaceId(db);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(spaceId);
    if (spaceId == db.modelSpaceId() && space && !hasDrawOrderTable(*space)) {
        space.close();
        for (ObjectId id : modelSpaceEntitiesMeeting(db, min, max))
            if (host::db::ObjectPtr<host::db::Entity> e(id); e && !e->isErased())
                fn(id, *e);
        return;
    }
    space.close();
    forEachEntity(db, false, fn);
}

// The plan box round the points of a window, polygon or fence.
std::pair<Point3d, Point3d> planBoxOf(const std::vector<Point3d>& points)
{
    Point3d lo = points.front(), hi = points.front();
    for (const Point3d& p : points) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    return {lo, hi};
}

} // namespace

namespace {

// A window's walk into a reference, as entityChains explodes it level by level but settling each
// nested reference by its extents where they can: wholly inside the window, or wholly apart from
// it, it is not walked into. Each object a level holds takes one from the command's share of the
// expansion bound as the level is exploded; when the share runs out the walk is refused.
struct WindowWalk {
    Box2 box;
    bool inside; // whether every chain must lie inside, else whether any chain meets the window
    host::db::ExpansionBudget& expansion;
    bool refused = false;
    bool anyChain = false;
};

// Whether the box lies inside the window, or apart from it, in the plane.
bool boxInside(const host::geom::Extents3d& box, const Box2& window)
{
    return box.minPoint().x >= window.minX && box.maxPoint().x <= window.maxX &&
           box.minPoint().y >= window.minY && box.maxPoint().y <= window.maxY;
}

bool boxApart(const host::geom::Extents3d& box, const Box2& window)
{
    return box.minPoint().x > window.maxX || box.maxPoint().x < window.minX ||
           box.minPoint().y > window.maxY || box.maxPoint().y < window.minY;
}

// For a window, whether every chain of the reference (placed in the world) lies inside it; for a
// crossing, whether any meets it. The chains are those of entityChains: parts exploded, a
// reference eight deep or one whose explosion fails standing as its extents' outline.
bool windowTest(WindowWalk& walk, const host::db::BlockReference& reference, int depth)
{
    const auto chainsTest = [&](const std::vector<PointChain>& chains) {
        if (!chains.empty())
            walk.anyChain = true;
        return walk.inside ? chains.empty() || chainsInsideBox(chains, walk.box)
                           : chainsCrossBox(chains, walk.box);
    };
    const auto outline = [&]() {
        host::db::ExpansionBudget none(0);
        return chainsTest(entityChains(reference, &none));
    };
    if (depth >= 8)
        return outline();
    if (!walk.expansion.takeObjects(host::db::explodedObjects(reference))) {
        walk.refused = true;
        return false;
    }
    std::vector<PointChain> boxes;
    tvx::Result<host::db::EntityList> exploded = explodedForPicking(reference, boxes);
    if (!exploded || (exploded->empty() && boxes.empty()))
        return outline();
    if (!boxes.empty()) {
        const bool settled = chainsTest(boxes);
        if (settled != walk.inside)
            return settled;
    }
    for (const auto& part : *exploded) {
        if (!part)
            continue;
        bool settled = false;
        if (const auto* nested = dynamic_cast<const host::db::BlockReference*>(part.get())) {
            // Its extents hold every chain of its parts, of which it has some when it has them.
            const auto box = nested->getGeomExtents();
            if (!box)
                continue;
            if (boxInside(*box, walk.box) || boxApart(*box, walk.box)) {
                walk.anyChain = true;
                settled = boxInside(*box, walk.box);
            } else {
                settled = windowTest(walk, *nested, depth + 1);
                if (walk.refused)
                    return false;
            }
        } else {
            settled = chainsTest(entityChains(*part));
        }
        // A window needs every part inside, a crossing one part meeting it.
        if (settled != walk.inside)
            return settled;
    }
    return walk.inside;
}

// Whether a window (or a crossing) takes the entity; a reference is walked into only where its
// nested references straddle the window's edges. One whose walk the command's share refuses is
// taken by its extents' outline, as entityChains takes a reference beyond the bound.
bool windowTakes(const host::db::Entity& e, const Box2& window, bool inside,
                 host::db::ExpansionBudget& expansion)
{
    const auto* reference = dynamic_cast<const host::db::BlockReference*>(&e);
    // A window of no size takes by distance (chainsCrossBox): no box settles that.
    if (!reference || (window.maxX <= window.minX && window.maxY <= window.minY)) {
        const auto chains = entityChains(e, &expansion);
        return inside ? chainsInsideBox(chains, window) : chainsCrossBox(chains, window);
    }
    // Its extents settle it as they settle a nested one (they hold its attributes too, which its
    // chains leave out: a reference only partly inside them is walked).
    if (const auto box = e.getGeomExtents(); box && host::db::explodedObjects(*reference) > 0) {
        if (boxApart(*box, window))
            return false;
        if (boxInside(*box, window))
            return true;
    }
    WindowWalk walk{window, inside, expansion};
    const bool taken = windowTest(walk, *reference, 0);
    if (!walk.refused)
        return taken && walk.anyChain;
    host::db::ExpansionBudget none(0);
    const auto chains = entityChains(e, &none);
    return inside ? chainsInsideBox(chains, window) : chainsCrossBox(chains, window);
}

} // namespace

std::vector<ObjectId> selectEntities(const host::db::Database& db, SelectMode mode,
                                     const std::vector<Point3d>& points,
                                     const SelectionFilter* filter, double pickTolerance)
{
    std::vector<ObjectId> out;
    if (mode == SelectMode::Last) {
        ObjectId last;
        forEachEntity(db, false, [&](ObjectId id, const host::db::Entity& e) {
            if (!onHiddenLayer(e))
                last = id;
        });
        if (!last.isNull()) {
            host::db::ObjectPtr<host::db::Entity> e(last);
            if (e && (!filter || filter->matches(*e)))
                out.push_back(last);
        }
        return out;
    }
    if (mode == SelectMode::Point) {
        if (points.empty())
            return out;
        if (auto id = entityAtPoint(db, points.front(), pickTolerance, filter))
            out.push_back(*id);
        return out;
    }
    if (mode == SelectMode::All) {
        forEachEntity(db, true, [&](ObjectId id, const host::db::Entity& e) {
            if (!filter || filter->matches(e))
                out.push_back(id);
        });
        return out;
    }
    const std::size_t needed =
        mode == SelectMode::Window || mode == SelectMode::Crossing || mode == SelectMode::Fence ? 2
                                                                                                : 3;
    if (points.size() < needed)
        return out;
    // Window and crossing take their two corners only.
    const auto [lo, hi] = planBoxOf(mode == SelectMode::Window || mode == SelectMode::Crossing
                                        ? std::vector<Point3d>{points[0], points[1]}
                                        : points);
    host::db::WalkExpansion expansion;
    forEachEntityMeeting(db, lo, hi, [&](ObjectId id, const host::db::Entity& e) {
        if (filter && !filter->matches(e))
            return;
        if (onHiddenLayer(e))
            return;
        if (mode == SelectMode::Window || mode == SelectMode::Crossing) {
            if (windowTakes(e, boxOf(points[0], points[1]), mode == SelectMode::Window,
                            expansion.budget()))
                out.push_back(id);
            return;
        }
        const auto chains = entityChains(e, &expansion.budget());
        bool take = false;
        switch (mode) {
        case SelectMode::WindowPolygon:
            take = chainsInsidePolygon(chains, points);
            break;
        case SelectMode::CrossingPolygon:
            take = chainsCrossPolygon(chains, points);
            break;
        case SelectMode::Fence:
            take = chainsCrossFence(chains, points);
            break;
        default:
            break;
        }
        if (take)
            out.push_back(id);
    });
    return out;
}

namespace {

// How far the point lies from the box in the plane; 0 inside it.
double planeDistance(const host::geom::Extents3d& box, const Point3d& p)
{
    const double dx = std::max({box.minPoint().x - p.x, 0.0, p.x - box.maxPoint().x});
    const double dy = std::max({box.minPoint().y - p.y, 0.0, p.y - box.maxPoint().y});
    return std::hypot(dx, dy);
}

// The box kept for the block of a nested reference, placed by `m` (the block's objects to the
// world): where any part of it may lie.
host::geom::Extents3d placedPartsBox(const host::db::BlockReference& nested,
                                     const host::geom::Matrix3d& m)
{
    host::geom::Extents3d box = host::db::blockBox(nested.blockTableRecord());
    if (!box.isEmpty())
        box.transformBy(m * nested.blockTransform());
    return box;
}

// How far a pick at the point is from the entity seen from above, as far as its chains
// (entityChains) go: a block reference is walked into only where its nested references come
// within `reach` (entityChainsNear).
double pickDistance(const host::db::Entity& e, const Point3d& point, double reach,
                    host::db::ExpansionBudget& expansion)
{
    const Box2 near{point.x - reach, point.y - reach, point.x + reach, point.y + reach};
    return chainsDistance2d(entityChainsNear(e, near, expansion), point);
}

// Whether the point lies on a face of the entity seen from above, its edges included: polyface
// meshes and 3D faces, also inside blocks, walked into only where a nested block's kept box holds
// the point, each object looked at taking one from the command's share of the expansion bound.
// `m` places the entity in the world.
bool facesCover2d(const host::db::Entity& e, const host::geom::Matrix3d& m, const Point3d& p,
                  int depth, host::db::ExpansionBudget& expansion)
{
    std::vector<Point3d> corners;
    const auto covers = [&] {
        for (Point3d& c : corners)
            c = c.transformedBy(m);
        if (corners.size() < 3)
            return false;
        if (pointInPolygon2d(p, corners))
            return true;
        // The crossing test leaves out the face's far edges; a pick on any edge is on the body.
        const double onEdge = host::geom::Tol::global().equalPoint();
        for (std::size_t i = 0; i < corners.size(); ++i)
            if (distanceToSegment2d(p, corners[i], corners[(i + 1) % corners.size()]) <= onEdge)
                return true;
        return false;
    };
    if (const auto* mesh = dynamic_cast<const host::db::PolyFaceMesh*>(&e)) {
        const std::vector<Point3d> vertices = mesh->vertexPositions();
        for (const auto& face : mesh->faces()) {
            corners.clear();
            for (const std::int16_t index : face) {
                const std::size_t at = static_cast<std::size_t>(std::abs(index));
                if (at >= 1 && at <= vertices.size())
                    corners.push_back(vertices[at - 1]);
            }
            if (covers())
                return true;
        }
        return false;
    }
    if (const auto* face = dynamic_cast<const host::db::Face*>(&e)) {
        for (int i = 0; i < 4; ++i)
            corners.push_back(face->vertexAt(i));
        return covers();
    }
    if (const auto* grid = dynamic_cast<const host::db::PolygonMesh*>(&e)) {
        for (const auto& quad : grid->faceCorners()) {
            corners.assign(quad.begin(), quad.end());
            if (covers())
                return true;
        }
        return false;
    }
    const auto* ref = dynamic_cast<const host::db::BlockReference*>(&e);
    if (!ref || depth >= 8)
        return false;
    const host::geom::Extents3d box = placedPartsBox(*ref, m);
    if (box.isEmpty() || planeDistance(box, p) > host::geom::Tol::global().equalPoint())
        return false;
    const host::geom::Matrix3d inner = m * ref->blockTransform();
    host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
    if (!block)
        return false;
    for (ObjectId id : block->entityIds()) {
        if (!expansion.takeObjects(1))
            return false;
        host::db::ObjectPtr<host::db::Entity> part(id);
        if (part && facesCover2d(*part, inner, p, depth + 1, expansion))
            return true;
    }
    return false;
}

} // namespace

std::vector<PickHit> entitiesAtPoint(const host::db::Database& db, const Point3d& point,
                                     double tolerance, const SelectionFilter* filter)
{
    std::vector<PickHit> hits;
    // Two walks over the references met, their chains and their faces, each taking from the
    // command's share of the bound.
    host::db::WalkExpansion expansion;
    const auto consider = [&](ObjectId id, const host::db::Entity& e) {
        if (onHiddenLayer(e) || (filter && !filter->matches(e)))
            return;
        double d = pickDistance(e, point, tolerance, expansion.budget());
        // A body is picked on its faces too (a radiator drawn in 3D), yet any edge within reach
        // is nearer.
        if (d > tolerance &&
            facesCover2d(e, host::geom::Matrix3d::kIdentity, point, 0, expansion.budget()))
            d = tolerance;
        if (d <= tolerance)
            hits.push_back({id, d});
    };
    const host::geom::Vector3d reach(tolerance, tolerance, 0.0);
    forEachEntityMeeting(db, point - reach, point + reach, consider);
    return hits;
}

std::optional<std::size_t> pickedHit(const std::vector<PickHit>& hits)
{
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Entities as near as one another within the point tolerance (an outline and the fill along
    // it) count as equally near: the topmost in draw order, met last, wins.
    for (std::size_t k = 0; k < hits.size(); ++k)
        if (hits[k].distance <= bestDistance + host::geom::Tol::global().equalPoint()) {
            bestDistance = std::min(bestDistance, hits[k].distance);
            best = k;
        }
    return best;
}

namespace {

PickChooser& pickChooser()
{
    static PickChooser chooser;
    return chooser;
}

} // namespace

void setPickChooser(PickChooser chooser)
{
    pickChooser() = std::move(chooser);
}

std::optional<std::size_t> chosenHit(const std::vector<PickHit>& hits, const Point3d& point)
{
    const PickChooser& chooser = pickChooser();
    if (!chooser || hits.empty())
        return std::nullopt;
    const std::optional<std::size_t> k = chooser(hits, point);
    if (!k || *k >= hits.size())
        return std::nullopt;
    return k;
}

ObjectId chosenAt(const std::vector<ObjectId>& ids, const Point3d& point)
{
    if (ids.empty())
        return {};
    // The first laid on top of the others: where the chooser takes it so, it stands, as it did
    // before any chooser.
    std::vector<PickHit> hits;
    for (std::size_t k = 1; k < ids.size(); ++k)
        hits.push_back({ids[k], 0.0});
    hits.push_back({ids.front(), 0.0});
    const std::optional<std::size_t> k = chosenHit(hits, point);
    return k ? hits[*k].id : ids.front();
}

std::optional<ObjectId> entityAtPoint(const host::db::Database& db, const Point3d& point,
                                      double tolerance, const SelectionFilter* filter)
{
    const std::vector<PickHit> hits = entitiesAtPoint(db, point, tolerance, filter);
    std::optional<std::size_t> k = chosenHit(hits, point);
    if (!k)
        k = pickedHit(hits);
    if (k)
        return hits[*k].id;
    return std::nullopt;
}

} // namespace host::editor
