// The wall inspection commands: ShowOpenWalls reports the wall ends joined to no other wall,
// ShowWallConnections shows a wall's connections, DeleteWalls erases every architecture wall.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <vector>

namespace housedesk::rooms {

// One report "Offene Wandenden" per wall end that no connection of the wall reaches; the
// category's earlier reports are replaced. The number reported.
int reportOpenWallEnds(const std::vector<host::db::ObjectId>& ids);

// "NONE", "START", "MID", "END" for 0 to 3; no text for any other value.
const char* connectionTypeName(int type);

void cmdShowOpenWalls();
// swc: the connections of each picked wall printed, the connected walls shown as coloured
// lines until the next pick; the lines go when the command ends.
void cmdShowWallConnections();
void cmdDeleteWalls();

} // namespace housedesk::rooms
