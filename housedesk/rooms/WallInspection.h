// The wall inspection commands: ShowOpenWalls reports the wall ends joined to no other wall,
// DeleteWalls erases every architecture wall of the drawing.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <vector>

namespace housedesk::rooms {

// One report "Offene Wandenden" per wall end that no connection of the wall reaches; the
// category's earlier reports are replaced. The number reported.
int reportOpenWallEnds(const std::vector<host::db::ObjectId>& ids);

void cmdShowOpenWalls();
void cmdDeleteWalls();

} // namespace housedesk::rooms
