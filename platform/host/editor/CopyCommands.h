// Copying entities: copies placed by a transform with everything they own (mesh vertices and
// faces, polyline vertices, attributes), and the commands COPY, COPYBASE, COPYCLIP and PASTECLIP.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"

#include <memory>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

namespace host::editor {

class Editor;

// Appends to model space a copy of the entity placed by the transform, with copies of its
// sub-entities in their order; the new id. Extended data come along unchanged.
tvx::Result<host::db::ObjectId> appendTransformedCopy(host::db::Database& db,
                                                      host::db::ObjectId source,
                                                      const host::geom::Matrix3d& m);

// Hands a copy of a sub-entity to its owner, which must be in a database: a vertex to a mesh
// or polyline, an attribute to a block reference; a failure for any other pair.
tvx::Status appendOwnedCopy(host::db::Entity& owner, std::unique_ptr<host::db::Entity> sub);

// Registers COPY, COPYBASE, COPYCLIP and PASTECLIP in the host's own group.
void registerCopyCommands(Editor& editor);

// Empties the host's clipboard (a new host run, tests).
void clearClipboard();

} // namespace host::editor
