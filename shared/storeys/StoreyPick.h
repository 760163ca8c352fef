// Picks by a point where the storeys' objects lie over one another in the plan: the object of the
// storey the planner works on, whatever the drawing order.
#pragma once

#include "platform/host/db/Ads.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

namespace shared::storeys {

// An object under the pick box as the rule weighs it.
struct PickCandidate {
    host::editor::PickHit hit;
    std::string storey; // the storey key its layer names; empty when the layer names none
    double low = 0.0;   // the heights it spans
    double high = 0.0;
    bool wanted = true; // of the kind the tool asks for
};

// Which of the objects under the pick box, in the order the pick met them, a planner working on
// `storey` at height `z` means. The host takes the nearest in plan and the topmost of those, maybe
// an object of a storey above or below. That pick stands when it lies on the storey worked on;
// else the wanted object of that storey the host would take of those is meant. Where none lies
// on it and the host's pick is of another storey, or where the drawing tells no storeys (an empty
// `storey`) and the host's pick is wanted, the wanted object nearest to `z` in height is, the
// host's among those equally near. Empty for no candidates.
std::optional<std::size_t> chooseCandidate(const std::vector<PickCandidate>& candidates,
                                           std::string_view storey, double z);

// What a tool wants to pick; no test takes everything.
using Wanted = std::function<bool(const host::db::Entity&)>;

// Every pick by a point of the host, also where a command takes a selection set at a point, with
// the rule (any object wanted) while a module holds it; each hold is released once, at the
// latest when its module ends.
void holdPickRule();
void releasePickRule();

// The dictionary key of the current storey; empty where the drawing keeps none.
CString currentStorey();
// The storey key of the layer the entity lies on; empty when that names none.
CString storeyOf(host::db::ObjectId entity);
// Whether the entity lies on the layers of a storey other than `storey`: where the storeys' plans
// lie over one another a window or crossing meets their objects too. An object on a layer that
// names no storey, or a drawing that tells none (an empty `storey`), is no other storey's.
bool onOtherStorey(host::db::ObjectId entity, const CString& storey = currentStorey());

// The wanted object a pick at the world point takes for a planner working on the storey (the
// current one by default), as an object selection at a point with a filter does: only wanted
// objects are met. Null when none lies under the pick box.
host::db::ObjectId pickAt(const host::geom::Point3d& world, const Wanted& wanted = {},
                          const CString& storey = currentStorey());

// Of the objects a selection round the world point gave (a small window about a point the user
// gave), in its order, the index of the one the rule takes where it weighs them as equally near:
// the first unless the storeys decide. Empty when none opens.
std::optional<std::size_t> chooseSelected(const std::vector<host::db::ObjectId>& ids,
                                          const host::geom::Point3d& world,
                                          const CString& storey = currentStorey());

// The object the rule takes at the pick point (user coordinates) in place of `picked`, what the
// host took there; `picked` itself when it was handed in otherwise than by that point.
host::db::ObjectId repick(host::db::ObjectId picked, const host::geom::Point3d& pickUcs,
                          const Wanted& wanted = {}, const CString& storey = currentStorey());

// The host's entity selection with the rule: `acedEntSel`'s answer, the entity the rule takes.
int entSel(const char* prompt, host::db::ads_name entity, host::db::ads_point point,
           const Wanted& wanted = {});
// The same for `host::editor::selectEntity`, whose `accept` (the kind the prompt takes) is also
// what the rule wants.
host::editor::PromptResult<host::editor::EntityPick> selectEntity(host::editor::Editor& editor,
                                                                  host::db::Database& db,
                                                                  std::string_view prompt,
                                                                  const Wanted& accept = {});

} // namespace shared::storeys
