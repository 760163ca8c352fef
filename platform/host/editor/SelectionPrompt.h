// Selecting objects on the command line: "Select objects:" with its options, single picks, and
// the previous and pick-first sets.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"

#include <functional>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

namespace host::editor {

// What a drawing's editor remembers between commands.
struct SelectionState {
    std::vector<host::db::ObjectId> previous;
    std::vector<host::db::ObjectId> pickFirst;
    // What the last ERASE took, for OOPS.
    std::vector<host::db::ObjectId> lastErased;
};
SelectionState& selectionState();

// Reads picks and options until Enter: a point picks one object; "W"/"C" two corners; "WP"/"CP"
// and "F" points until Enter; "L" last, "P" previous, "ALL" everything; objects handed in by code
// are taken as they are. Returns the ids in order without repeats (also as the previous set);
// None when nothing was selected.
PromptResult<std::vector<host::db::ObjectId>>
selectObjects(Editor& editor, host::db::Database& db, std::string_view prompt = "Select objects: ",
              const SelectionFilter* filter = nullptr);

// The objects inside (`window`) or crossing the rectangle that two corners span in the user's XY
// plane (user coordinates): along the world's axes the box of the two corners, under a turned
// system the rectangle as it lies in the world.
std::vector<host::db::ObjectId> selectUserRectangle(Editor& editor, host::db::Database& db,
                                                    bool window, const host::geom::Point3d& a,
                                                    const host::geom::Point3d& b,
                                                    const SelectionFilter* filter,
                                                    double tolerance);

// What an edit command changes of the objects selected: those on locked layers stay as they are,
// and the command line says how many were ("1 was on a locked layer.").
std::vector<host::db::ObjectId> withoutLocked(Editor& editor,
                                              const std::vector<host::db::ObjectId>& ids);

// One object by a pick, as entity selection does; the predicate restricts the class. The pick
// point is returned in UCS.
struct EntityPick {
    host::db::ObjectId id;
    host::geom::Point3d point;
};
PromptResult<EntityPick>
selectEntity(Editor& editor, host::db::Database& db, std::string_view prompt,
             const std::function<bool(const host::db::Entity&)>& accept = {});

} // namespace host::editor
