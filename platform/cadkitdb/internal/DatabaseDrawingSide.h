// The settings store's drawing side over the host's drawing databases.
#pragma once

#include "platform/cadkitdb/internal/VarLevel.h"

#include <memory>

namespace host::db {
class Database;
}

namespace cadkitdb {

// Bound to one database, or (null) to whichever database is the host's working one.
std::unique_ptr<DrawingSide> makeDatabaseDrawingSide(host::db::Database* bound);

} // namespace cadkitdb
