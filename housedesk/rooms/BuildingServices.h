// The named services of the building manager, through which the calculation modules show, pick and
// zoom building elements, hand over storeys and project data, run the room evaluation and receive
// the project tree.
#pragma once

#include <span>

namespace basekit {
class CNode;
}

namespace housedesk::rooms {

// The eleven service names in the order of registration.
std::span<const char* const> buildingServiceNames();

// Registers every service with the host connector library.
void registerBuildingServices();
// Removes every service this module registered: none may be left pointing into the module once it
// is unloaded. Returns how many were removed; a room evaluation waiting for its second call is
// dropped.
int unregisterBuildingServices();

// The return codes of the replies. A service that cannot do what it was asked says so with
// kRetFailed: the host turns a missing reply into success.
inline constexpr const char* kRetOk = "eOk";
inline constexpr const char* kRetLoadFailed = "eLoadFailed";
inline constexpr const char* kRetFailed = "eFailed";

// The services, callable directly (the registered handlers are these). Each returns a new tree
// that the caller owns.
basekit::CNode* serviceShowElements(basekit::CNode* request);
basekit::CNode* serviceHideElements(basekit::CNode* request);
basekit::CNode* serviceZoomElements(basekit::CNode* request);
basekit::CNode* serviceSelectElement(basekit::CNode* request);
basekit::CNode* serviceSetGeschosse(basekit::CNode* request);
basekit::CNode* serviceSetProjektdaten(basekit::CNode* request);
basekit::CNode* serviceRaumauswertung(basekit::CNode* request);
basekit::CNode* serviceRaumUpdateToDwg(basekit::CNode* request);
basekit::CNode* serviceRadiatorCoordSys(basekit::CNode* request);
basekit::CNode* serviceDwgHdlMap(basekit::CNode* request);
basekit::CNode* serviceGetAreaAndNormalForHandle(basekit::CNode* request);

} // namespace housedesk::rooms
