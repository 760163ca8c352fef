// Commands that act on whole layers: switch one off, freeze, lock, unlock, empty it or make it
// current, copy or move its objects onto another layer, erase its objects.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <string>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
}

namespace plantools::drafting {

void elayerCommand();    // ELAYER
void copyLayerCommand(); // COPYLAYER
void moveLayerCommand(); // MOVELAYER
void delLayerCommand();  // DELLAYER

// A selection pattern that matches exactly the one name: every character the host's wildcard
// match reads as an operator is escaped, so "A.1" does not catch "A-1".
std::string exactNamePattern(std::string_view name);

// Every object of the drawing on the layer of exactly that name (model and paper space).
std::vector<host::db::ObjectId> objectsOnLayer(const host::db::Database& db,
                                               const std::string& layer);

} // namespace plantools::drafting
