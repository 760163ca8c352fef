// Small drawing-database operations the suite calls by name: handles, blocks, erasing,
// appending, collecting, command texts and point texts.
#pragma once

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Database;
class Entity;
} // namespace host::db

// The object's handle as hexadecimal text; empty for a null id.
CString handleStringFromObjId(host::db::ObjectId id);
// The object of a handle text in the database (the working one when none is given); null when
// the text is no handle or no live object has it.
host::db::ObjectId objIdFromHandleString(const CString& handle,
                                         host::db::Database* database = nullptr);

// The block name of a block reference, or the name of a block definition; empty otherwise.
CString getBlockname(host::db::ObjectId id);
// The block definition of that name (case-insensitive); null when there is none.
host::db::ObjectId getBlockDefId(const CString& name, host::db::Database* database = nullptr);

// Erases the object (a block reference with its attributes); 0 when done, else the database's
// status code. ElementeLoeschen erases every id it can and answers the first failure.
int ElementLoeschen(host::db::ObjectId id);
int ElementeLoeschen(const std::vector<host::db::ObjectId>& ids);

// Readies the host for draw-order tables. The host stand-in always selects and shows by draw
// order, so there is nothing to switch on; true.
bool configureSortents();
// The draw-order table of the block that owns the entity, made when the block has none; null
// when the entity is in no block or the table cannot be had.
host::db::ObjectId get_sortents_table_of(host::db::ObjectId entity);

// Appends an entity made by the caller to the model space of the working database, which takes
// it over; the new id, or null (the entity is then deleted). The flag is accepted as callers
// pass it (0).
host::db::ObjectId ObjektEinfuegen(host::db::Entity* entity, int flag = 0);

// Adds the block definition made by the caller to the block table of the database (the working
// one when null), which takes it over; a record named "*U" becomes the next anonymous block.
// The new id, or null (the record is then deleted).
host::db::ObjectId BlockDefEinfuegen(host::db::BlockTableRecord* record,
                                     host::db::Database* database = nullptr);

// Adds copies of the block reference's entities (attribute definitions included), placed as the
// reference places them, to the space that holds the reference, in the block's entity order;
// their ids are appended to `ids`. The reference itself stays. 1 when done; 0 when the
// reference cannot be exploded, or its pieces would go beyond what is left of the running
// command's share of the expansion bound, and then nothing is added.
int explodeBlockRef(host::db::ObjectId blockRef, std::vector<host::db::ObjectId>& ids);

// A space or block of the database (the working one when null) by name ("*Model_Space"),
// opened as asked and closed when the answer goes; not open when there is none.
host::db::ObjectPtr<host::db::BlockTableRecord>
GetSpaceRecord(const CString& name, host::db::OpenMode mode = host::db::OpenMode::ForWrite,
               host::db::Database* database = nullptr);

// The live entities of a space ("*Model_Space", "*Paper_Space" or a block name) whose class
// name ("AcDbLine") is the given one or, for "AcDbEntity" or an empty name, any class.
std::vector<host::db::ObjectId> CollectObjectsOfClass(const CString& className,
                                                      const CString& space = "*Model_Space",
                                                      host::db::Database* database = nullptr);

// Reduce a list in place, keeping the order; each answers how many ids remain.
// Block references whose block name begins with `name` (mode 0) or is `name` (any other mode),
// without regard to case.
int FilterBlockRefsByName(std::vector<host::db::ObjectId>& ids, const CString& name, int mode = 0);
// Entities on the layer (mode 0) or on any other layer (mode 1).
int FilterObjectsByLayer(std::vector<host::db::ObjectId>& ids, host::db::ObjectId layer,
                         int mode = 0);
int FilterObjectsByLayer(std::vector<host::db::ObjectId>& ids, const CString& layer, int mode = 0);
// Entities of the class ("AcDbLine"; "AcDbEntity" any entity).
int FilterObjectsOfClass(std::vector<host::db::ObjectId>& ids, const CString& className);

// The text that runs a command from the command line: the command, then the option when given,
// each ended by a line break.
CString FmtCmd(const CString& command, const char* option = nullptr);

// Point texts "x,y" and "x,y,z", shortest form that reads back exactly.
CString ToString(const host::geom::Point2d& point);
CString ToString(const host::geom::Point3d& point);
