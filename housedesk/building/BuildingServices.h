// The named services of the building manager, through which the calculation modules show, pick and
// zoom building elements, hand over storeys and project data, run the room evaluation and receive
// the project tree.
#pragma once

#include <span>

namespace basekit {
class CNode;
}

namespace housedesk::building {

// The eleven service names in the order of registration.
std::span<const char* const> buildingServiceNames();

// Registers every service with the host connector library.
void registerBuildingServices();
// Removes every service this module registered: none may be left pointing into the module once it
// is unloaded. Returns how many were removed.
int unregisterBuildingServices();

// The answer of a service whose tool is not part of this version: a reply whose "RetCode" says so,
// with the translated message in "RetMessage".
basekit::CNode* buildingServiceNotAvailable(const char* serviceName);

} // namespace housedesk::building
