// The database an operation works on: the one given, else the host's working database.
#pragma once

#include "platform/host/db/Database.h"

namespace cadkitdb {

inline host::db::Database* databaseOrWorking(host::db::Database* db)
{
    return db ? db : host::db::workingDatabase();
}

} // namespace cadkitdb
