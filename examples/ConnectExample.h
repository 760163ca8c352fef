// The drawing of the connection example: radiators and washbasins placed near the pipes of their
// media, on the layers the framework composes for them.
#pragma once

#include "platform/host/geom/Vector3d.h"

#include <string>

namespace host::db {
class Database;
}

// The block files of the example's components in the shipped data folder.
std::string connectExampleRadiatorFile(const std::string& dataFolder);
std::string connectExampleWashbasinFile(const std::string& dataFolder);

// Adds one copy of the example, moved by `offset`, to the database, which must be the working
// database (the components are inserted there). False when a pipe or a component could not be
// placed; the reason is printed on standard error.
bool addConnectExample(host::db::Database& db, const std::string& dataFolder,
                       const host::geom::Vector3d& offset);

// The 3D drawing of the sanitary trade: a radiator hangs 200 above its pipes on the floor and its
// routes go 100 back and jump 300 over the pipes; a washbasin stands beside a ring line that it is
// looped into. The database must be the working database.
bool addConnect3dExample(host::db::Database& db, const std::string& dataFolder);
