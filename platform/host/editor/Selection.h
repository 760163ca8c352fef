// Selection sets: filters on group codes with wildcards, and the ways of selecting entities.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

namespace host::editor {

// The host's wildcard match: "," separates alternatives, "*" any run, "?" any character,
// "#" a digit, "@" a letter, "." neither letter nor digit, "[...]" one of (ranges with "-"),
// "[~...]" none of, a leading "~" negates, "`" takes the next character as it is.
bool wcMatch(std::string_view text, std::string_view pattern, bool ignoreCase = true);

// A filter over entity groups: 0 type, 2 block name, 8 layer, 6 linetype, 62 colour, and of texts
// 7 style, 40 height, 41 width factor, 50 rotation, 51 obliquing angle; combined by
// -4 "<AND" "AND>", "<OR" "OR>", "<XOR" "XOR>", "<NOT" "NOT>"; the top level is an AND.
class SelectionFilter {
public:
    SelectionFilter();
    ~SelectionFilter();
    SelectionFilter(SelectionFilter&&) noexcept;
    SelectionFilter& operator=(SelectionFilter&&) noexcept;

    // Fails for unbalanced operators, unknown operators and group codes the filter cannot test.
    static tvx::Result<SelectionFilter> fromGroups(const host::db::ResultBuffer& groups);
    bool matches(const host::db::Entity& entity) const;
    bool empty() const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

enum class SelectMode { Point, Window, Crossing, WindowPolygon, CrossingPolygon, Fence, Last, All };

// Whether the entity's layer is switched off or frozen: no pick, window or crossing takes it.
bool onHiddenLayer(const host::db::Entity& entity);
// Whether the entity's layer is locked: it may be selected, but no command changes it.
bool onLockedLayer(const host::db::Entity& entity);

// The space picks and selections look in: the paper space of the current layout while a paper
// layout is current, model space otherwise.
host::db::ObjectId pickSpaceId(const host::db::Database& db);

// Entities of the pick space (model space and paper space for All) that a selection takes.
// Points are world coordinates; frozen and off layers are only seen by All, a layout's own
// paper viewport (the sheet as a whole) too.
std::vector<host::db::ObjectId> selectEntities(const host::db::Database& db, SelectMode mode,
                                               const std::vector<host::geom::Point3d>& points,
                                               const SelectionFilter* filter, double pickTolerance);

// An entity under the pick box and its distance from the pick point in plan.
struct PickHit {
    host::db::ObjectId id;
    double distance = 0.0;
};

// Every entity under the pick box that a pick at the point may take (within the tolerance in
// plan, on a layer that is on and thawed, passing the filter), in the order the pick meets them:
// the drawing order, the topmost last.
std::vector<PickHit> entitiesAtPoint(const host::db::Database& db, const host::geom::Point3d& point,
                                     double tolerance, const SelectionFilter* filter = nullptr);

// The index of the hit a pick takes of those met, in the order met: the nearest, and of those as
// near as it within the point tolerance the one met last (the topmost). Empty for no hits.
std::optional<std::size_t> pickedHit(const std::vector<PickHit>& hits);

// How a pick by a point chooses among the hits met, where an application knows more of the
// drawing than the host (its storeys lying over one another): the hits in the order met and the
// world point picked give the index of the hit taken; nothing leaves the host's own choice.
using PickChooser = std::function<std::optional<std::size_t>(const std::vector<PickHit>& hits,
                                                             const host::geom::Point3d& point)>;

// Every pick by a point (entityAtPoint and what builds on it) asks the chooser from now on; an
// empty one gives the host's own choice back.
void setPickChooser(PickChooser chooser);

// The index of the hit the chooser set takes of those met at the world point, in the order met;
// empty where no chooser is set or it leaves the choice to the caller. For the lookups that find
// an object at a point otherwise than by a pick (the line a block was set onto), so that they
// take what a pick there would.
std::optional<std::size_t> chosenHit(const std::vector<PickHit>& hits,
                                     const host::geom::Point3d& point);
// Of the objects a lookup found at the world point, all as near, in the order met: the first,
// unless the chooser set would not take it were it the topmost of them (it lies on another
// storey than one of the others a planner works on), then the one the chooser takes. Null for
// none.
host::db::ObjectId chosenAt(const std::vector<host::db::ObjectId>& ids,
                            const host::geom::Point3d& point);

// The entity nearest to a point within the tolerance, last drawn first on a tie; the chooser
// set, where it chooses, decides.
std::optional<host::db::ObjectId> entityAtPoint(const host::db::Database& db,
                                                const host::geom::Point3d& point, double tolerance,
                                                const SelectionFilter* filter = nullptr);

} // namespace host::editor
