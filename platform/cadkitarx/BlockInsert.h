// Block definitions loaded from block files and block references inserted with their attributes.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

class RESBUFCLASS;

namespace host::db {
class BlockReference;
class Database;
} // namespace host::db

// Loads the block file (a ".dwg" name is looked for as ".dxf"; a relative name in the current
// folder) as a block definition of `database` (the working one when null): named `name`, the
// file's base name when empty, an anonymous "*U" block for "*". The file's layers, linetypes,
// text styles and nested blocks come along where the drawing lacks them (those of the same name
// are used as they are). A block of that name that exists already is kept and answered. Null
// when the file cannot be found or read, with a message on the command line.
host::db::ObjectId BlockDefLoad(const CString& file, const CString& name = CString());
host::db::ObjectId BlockDefLoad(host::db::Database* database, const CString& file,
                                const CString& name);

// Inserts a reference to the block (a block name of the drawing, else a block file loaded with
// BlockDefLoad) into the space ("*Model_Space" by default) of the working database, at the
// point with rotation (radians), scale and normal, on the layer (current layer when empty; a
// missing layer is made). Non-constant attribute definitions give attributes with their
// default texts. The reference's id, null on failure.
host::db::ObjectId TarvexInsert(const CString& block, const host::geom::Point3d& point,
                                double rotation = 0.0, const host::geom::Scale3d& scale = {},
                                const host::geom::Vector3d& normal = host::geom::Vector3d::kZAxis,
                                const CString& layer = CString(),
                                const CString& space = "*Model_Space");
// The same for a block definition, into the drawing that holds the definition.
host::db::ObjectId TarvexInsert(host::db::ObjectId blockDef, const host::geom::Point3d& point,
                                double rotation = 0.0, const host::geom::Scale3d& scale = {},
                                const host::geom::Vector3d& normal = host::geom::Vector3d::kZAxis,
                                const CString& layer = CString(),
                                const CString& space = "*Model_Space");

// A reference to the block (a block name of the drawing, else a block file loaded with
// BlockDefLoad) on the plane through `origin` with the axes `xAxis` and `yAxis` (the normal is
// their cross product), scaled along those axes, on the layer ("0" when empty; a missing layer is
// made), carrying the extended data when given. BlockRefErstellen leaves it out of the drawing
// (the caller owns it); BlockRefEinfuegen appends it to model space and answers its id. Null on
// failure: unknown block, axes that span no plane, a zero scale.
std::unique_ptr<host::db::BlockReference>
BlockRefErstellen(const CString& block, const host::geom::Point3d& origin,
                  const host::geom::Vector3d& xAxis, const host::geom::Vector3d& yAxis,
                  const CString& layer, const host::geom::Scale3d& scale = {},
                  const RESBUFCLASS* xdata = nullptr);
host::db::ObjectId BlockRefEinfuegen(const CString& block, const host::geom::Point3d& origin,
                                     const host::geom::Vector3d& xAxis,
                                     const host::geom::Vector3d& yAxis, const CString& layer,
                                     const host::geom::Scale3d& scale = {},
                                     const RESBUFCLASS* xdata = nullptr);

// Copies entities of another drawing into a block of `target` (its model space or a block
// definition), with their attributes; layers, linetypes, text styles and nested blocks come along
// where the target lacks them (those of the same name are used as they are). The ids of the
// copies in the order given, null for one that could not be copied.
std::vector<host::db::ObjectId> CopyEntitiesInto(host::db::Database& target,
                                                 host::db::ObjectId targetBlock,
                                                 const std::vector<host::db::ObjectId>& sources);

// Gives a block reference an attribute for each non-constant attribute definition of its block
// that it lacks; the number added.
int AttributeEinfuegen(host::db::ObjectId blockRef);

// A new drawing whose model space holds copies of the block definition's entities (with the
// layers, linetypes, text styles and nested blocks they need) and whose insertion base is the
// block's base point: what writing a block out as a drawing file of its own takes. Null when the
// definition cannot be opened, is a layout, or an entity cannot be copied.
std::unique_ptr<host::db::Database> BlockToDatabase(host::db::ObjectId blockDef);
