// The command table of housedesk.
#include "housedesk/roof/CommandTable.h"

#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourEditing.h"
#include "housedesk/building/ContourInputCommands.h"
#include "housedesk/building/StoreyCopy.h"
#include "housedesk/ifc/IfcImport.h"
#include "housedesk/rooms/ConvSpaces.h"
#include "housedesk/rooms/DialuxCommands.h"
#include "housedesk/rooms/FindRoomContour.h"
#include "housedesk/rooms/RoomCapture.h"
#include "housedesk/rooms/WallConnect.h"
#include "housedesk/rooms/WallGenerator.h"
#include "housedesk/rooms/WallInspection.h"

#include <array>

namespace housedesk::roof {
namespace {

using shared::commandNotAvailable;
using shared::kModal;
using shared::kSessionContext;
using shared::kUsePickSet;

// The tools behind these commands come with the building structure, the contours, the room
// analysis, the wall generator and the luminaire exchange; until then each says so.
const std::array<shared::CommandRow, 24> kHousedeskCommands{{
    {"ShowOpenWalls", "ShowOpenWalls", kUsePickSet, &rooms::cmdShowOpenWalls},
    {"ConnectWalls", "ConnectWalls", kModal, &rooms::cmdConnectWalls},
    {"DeleteRoomMarkers", "DeleteRoomMarkers", kModal, &building::cmdDeleteRoomMarkers},
    {"ShowWallConnections", "swc", kModal, &rooms::cmdShowWallConnections},
    {"AlignUcs", "AlignUcs", kModal, &building::cmdAlignUcs},
    {"CopyStoreys", "CopyStoreys", kModal, &building::cmdCopyStoreys},
    {"CreateWalls", "CreateWalls", kModal, &rooms::cmdCreateWalls},
    {"DeleteWalls", "DeleteWalls", kModal, &rooms::cmdDeleteWalls},
    {"FindRoomContour", "FindRoomContour", kModal, &rooms::cmdFindRoomContour},
    {"InputStoreyContour", "InputStoreyContour", kModal, &building::cmdInputStoreyContour},
    {"InputRoomContour", "InputRoomContour", kModal, &building::cmdInputRoomContour},
    {"InputRoomRectangle", "InputRoomRectangle", kModal, &building::cmdInputRoomRectangle},
    {"InputShaftRectangle", "InputShaftRectangle", kModal, &building::cmdInputShaftRectangle},
    {"InputRoofContour", "InputRoofContour", kModal, &building::cmdInputRoofContour},
    {"InsertContourPoints", "InsertContourPoints", kModal, &building::cmdInsertContourPoints},
    {"RemoveContourPoints", "RemoveContourPoints", kModal, &building::cmdRemoveContourPoints},
    {"EditRoomData", "EditRoomData", kUsePickSet, &building::cmdEditRoomData},
    {"ConvSpaces", "ConvertSpacesToContours", kModal, &rooms::cmdConvSpaces},
    {"RoomSearch", "RoomSearch", kModal, &rooms::cmdRoomSearch},
    {"DialuxOut", "DialuxOut", kModal, &rooms::cmdDialuxOut},
    {"DialuxIn", "DialuxIn", kModal, &rooms::cmdDialuxIn},
    {"DialuxDraw", "DialuxDraw", kModal, &rooms::cmdDialuxDraw},
    {"DialuxLabel", "DialuxLabel", kModal, &rooms::cmdDialuxLabel},
    {"tvxIfcImport", "tvxIfcImport", kSessionContext, &ifc::tvxIfcImport},
}};

} // namespace

// Hands out a view of the table, not a copy. The array has static storage, so the view stays valid
// after the return and applicationParts can pass it on. A new row needs the array's count of 24
// raised with it: one row too many does not compile, while a count set too high leaves empty rows
// at the end that the view would include. The two names of a row may differ, as with
// ShowWallConnections and "swc", so changing one does not change the other.
std::span<const shared::CommandRow> commandTable()
{
    // The array converts to a span that carries its length, so callers need no separate count and
    // see the rows in the order written above. The rows are const and cannot be changed through
    // the view.
    return kHousedeskCommands;
}

} // namespace housedesk::roof
