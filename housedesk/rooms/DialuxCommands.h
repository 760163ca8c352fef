// The commands of the luminaire exchange: DialuxOut writes the ticked rooms into an STF file,
// DialuxIn reads a file back, DialuxDraw draws the luminaires of ticked rooms, DialuxLabel checks
// picked luminaires for their data.
#pragma once

#include "housedesk/rooms/DialuxStf.h"

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace housedesk::rooms {

void cmdDialuxOut();
void cmdDialuxIn();
void cmdDialuxDraw();
void cmdDialuxLabel();

// Inserts the luminaire blocks of one placement of the room (a structure placement or a single
// one, the other null) at the room's elevation; their ids go to `ids`. True.
bool drawStfLuminaires(const DialuxSTFDocument& document, const DialuxSTFRoom& room,
                       const DialuxSTFLuminaireStructRef* structure,
                       const DialuxSTFLuminaireSingleRef* single, double elevation,
                       std::vector<host::db::ObjectId>& ids);

// Where the luminaire blocks "RectangleLamp" and "CylinderLamp" lie: the module's data folder.
CString getLuminaireBlockFolder();

} // namespace housedesk::rooms
