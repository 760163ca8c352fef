// The parts of the features that the application object of housedesk runs.
#include "housedesk/roof/ApplicationParts.h"

#include "housedesk/roof/CommandTable.h"
#include "housedesk/roof/DesktopPage.h"

#include "housedesk/building/ContourEditing.h"
#include "housedesk/building/MirrorRepair.h"
#include "housedesk/rooms/BuildingServices.h"

namespace housedesk::roof {
namespace {

void registerServices()
{
    rooms::registerBuildingServices();
    building::registerContourGrips();
}

void unregisterServices()
{
    // Every service goes, not only the room evaluation: a handler left registered would point
    // into the module once it is unloaded.
    (void)rooms::unregisterBuildingServices();
    building::unregisterContourGrips();
}

void repairMirroredRoomLabels(const CString& commandName)
{
    (void)building::repairMirroredRoomLabels(commandName);
}

} // namespace

shared::ApplicationParts applicationParts()
{
    shared::ApplicationParts parts;
    parts.commands = commandTable();
    parts.registerServices = &registerServices;
    parts.unregisterServices = &unregisterServices;
    parts.buildDesktop = &buildHousedeskDesktop;
    parts.removeDesktop = &removeHousedeskDesktop;
    parts.commandWillStart = &building::noteMirrorStart;
    parts.commandEnded = &repairMirroredRoomLabels;
    return parts;
}

} // namespace housedesk::roof
