// The host's built-in commands: drawing, editing, undo, view and coordinate-system commands.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

namespace host::editor {

class Editor;

// Registers LINE, PLINE (also as POLYLINE), CIRCLE, ERASE, OOPS, U, UNDO, BREAK, CHAMFER, FILLET,
// MIRROR, EXPLODE, CHPROP, UCS, -LAYER, ZOOM, REGEN, QUEDEL and QUIT in the host's own group
// "ACAD", with the copy and clipboard commands. They work on the database of the current document.
void registerHostCommands(Editor& editor);

// Appends a new entity to model space with the current layer, colour, linetype and line weight,
// as the drawing commands do; a failure fails the running command.
std::optional<host::db::ObjectId> addEntityAsCurrent(Editor& editor, host::db::Database& db,
                                                     std::unique_ptr<host::db::Entity> entity);

// The drawing a command works on: the current document's; none, and the command failed with a
// message, when no drawing is open.
host::db::Database* commandDrawing(Editor& editor);

// The z axis of the user's coordinate system: the normal of what a command draws in its plane.
host::geom::Vector3d ucsNormal(const Editor& editor);

// The objects a command works on: the pick-first set when there is one, else asked for; none when
// the selection ends without objects.
std::optional<std::vector<host::db::ObjectId>> commandObjects(Editor& editor,
                                                              host::db::Database& db);
// The same for a command that changes the objects: those on locked layers are left out, and
// the command line says how many (the list may then be empty).
std::optional<std::vector<host::db::ObjectId>> commandObjectsToEdit(Editor& editor,
                                                                    host::db::Database& db);

// Transforms the objects by the matrix, as MOVE, ROTATE and MIRROR do; an object that cannot take
// it stays as it was and is reported as "Cannot <verb> a <type>: <reason>".
void transformCommandObjects(Editor& editor, const std::vector<host::db::ObjectId>& ids,
                             const host::geom::Matrix3d& m, const std::string& verb);

// The view shows the window between the two corners (in plan), as ZOOM Window does.
void zoomWindow(Editor& editor, const host::geom::Point3d& a, const host::geom::Point3d& b);

// The group the built-in commands live in.
inline constexpr const char* kHostCommandGroup = "ACAD";

} // namespace host::editor
