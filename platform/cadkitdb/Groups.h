// Named groups of the drawing: made, extended, read and found from a member.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Database;
}

// A new named group of the entities in the database's group dictionary (the working database
// when null); the group's id, null when the name is empty or taken or the dictionary cannot be
// written. Ids that are no live entity are left out.
host::db::ObjectId CreateGroup(const std::vector<host::db::ObjectId>& ids, const CString& name,
                               host::db::Database* database = nullptr);
// Appends the entity to the group; false when either cannot be opened.
bool AppendToGroup(host::db::ObjectId group, host::db::ObjectId entity);
// The group's live members of the class ("AcDbLine"; empty or "AcDbEntity" for any) in member
// order, appended to `ids`; false when the group cannot be opened.
bool GetGroupObjects(host::db::ObjectId group, const CString& className,
                     std::vector<host::db::ObjectId>& ids);
// The first group the entity belongs to; null when none.
host::db::ObjectId GetFirstGroupOfEntity(host::db::ObjectId entity);
// Whether the database's group dictionary holds a group of that name.
bool GroupExists(const CString& name, host::db::Database* database = nullptr);
