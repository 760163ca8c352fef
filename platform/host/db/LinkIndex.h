// The objects whose extended data names another object by its handle (group 1005), kept up to
// date per drawing as objects are appended, modified, erased and restored by undo, so that the
// objects linked to one object are found without visiting the whole drawing.
#pragma once

#include "platform/host/db/Handle.h"
#include "platform/host/db/ObjectId.h"

#include <cstdint>
#include <vector>

namespace host::db {

class Database;

// The live (not erased) objects whose extended data holds a 1005 group naming the target, by
// rising handle.
std::vector<ObjectId> objectsLinkingTo(Database& db, Handle target);

namespace internal {
// Drops the index kept for a database that goes away.
void forgetLinkIndex(std::uint64_t databaseSerial);
} // namespace internal

} // namespace host::db
