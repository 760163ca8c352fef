// 3D solids in a drawing. A solid is kept as a polyface mesh of its triangulation, so that any
// reader of the drawing shows it, with the exact shape in an xrecord "TVX_3DSOLID" of the mesh's
// extension dictionary; a mesh carrying that record is a solid, also after the drawing was saved
// and read back.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"

#include <cstddef>
#include <string>

namespace host::db {
class BlockTableRecord;
class Database;
class Entity;
} // namespace host::db

namespace modeler {

class Solid3d;
class Surface;

inline constexpr const char* kSolidRecordKey = "TVX_3DSOLID";

// A new solid entity in the space (which must be in a database and open for write).
tvx::Result<host::db::ObjectId> appendSolid(host::db::BlockTableRecord& space,
                                            const Solid3d& solid);
// The same in the model space of a database.
tvx::Result<host::db::ObjectId> appendSolidToModelSpace(host::db::Database& db,
                                                        const Solid3d& solid);
// A surface shown as a polyface mesh of its triangles in the space (open for write); it is no
// solid and keeps no exact shape.
tvx::Result<host::db::ObjectId> appendSurface(host::db::BlockTableRecord& space,
                                              const Surface& surface);
// The shape of a solid entity; false for an erased entity, one that is no solid, or data that
// does not load.
bool readSolid(host::db::ObjectId id, Solid3d& solid);
// Stores the shape into a solid entity: the mesh is made again and the exact shape replaced.
tvx::Status writeSolid(host::db::ObjectId id, const Solid3d& solid);
// Whether the entity is a solid made here.
bool isSolidEntity(const host::db::Entity& entity);
// How many shapes read from solid entities are kept for reading them again: only those of
// drawings still open.
std::size_t cachedSolidCount();

} // namespace modeler
