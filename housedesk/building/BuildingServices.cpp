// The named services of the building manager.
#include "housedesk/building/BuildingServices.h"

#include "housedesk/app/ModuleGlobals.h"

#include "platform/basekit/CNode.h"
#include "platform/hostlink/CTvxArx.h"

#include <array>
#include <utility>

namespace housedesk::building {
namespace {

// The project tree, the element keys and the room evaluation come with the building structure
// and the room analysis; until then each service answers that it is not available.
template <std::size_t N> struct ServiceName {
    static basekit::CNode* handle(basekit::CNode* /*request*/);
};

// The position in this list ties a name to its handler: index 6, "VIzorRaumauswertung", is
// answered by ServiceName<6>. The size is written out, so it must match the entries; a missing one
// would leave a null name at the end.
constexpr std::array<const char*, 11> kBuildingServiceNames = {"VIzorShowElements",
                                                               "VIzorHideElements",
                                                               "VIzorZoomElements",
                                                               "VIzorSelectElement",
                                                               "VIzorSetGeschosse",
                                                               "VIzorSetProjektdaten",
                                                               "VIzorRaumauswertung",
                                                               "VIzorRaumUpdateToDwg",
                                                               "VIzorRadiatorCoordSys",
                                                               "VIzorDwgHdlMap",
                                                               "VIzorGetAreaAndNormalForHandle"};

template <std::size_t N> basekit::CNode* ServiceName<N>::handle(basekit::CNode* /*request*/)
{
    // A handler receives just the request, not the name it was called by, so the name comes from
    // the template index.
    return buildingServiceNotAvailable(kBuildingServiceNames[N]);
}

template <std::size_t... I>
constexpr std::array<hostlink::WrapperHandler, sizeof...(I)>
buildingServiceHandlers(std::index_sequence<I...>)
{
    // Expands the indices 0 to 10 into one function pointer for each name, in the same order.
    return {&ServiceName<I>::handle...};
}

// The length is taken from the name list, so both arrays stay equally long when a service is
// added.
constexpr auto kBuildingServiceHandlers =
    buildingServiceHandlers(std::make_index_sequence<kBuildingServiceNames.size()>());

} // namespace

std::span<const char* const> buildingServiceNames()
{
    // The span refers to the static array and copies nothing.
    return kBuildingServiceNames;
}

basekit::CNode* buildingServiceNotAvailable(const char* serviceName)
{
    // A new node is made on each call and no pointer to it is kept here, so it passes to the
    // caller.
    auto* reply = new basekit::CNode("Reply");
    reply->AddLeaf(hostlink::kRetCodeLeaf, static_cast<int>(hostlink::kRetNotAvailable));
    reply->AddLeaf(hostlink::kRetMessageLeaf,
                   app::translate("@Dienst@Der Dienst ist in dieser Version nicht verfügbar:") +
                       " " + serviceName);
    return reply;
}

void registerBuildingServices()
{
    // One index walks both arrays, which is why they must keep the same order.
    for (std::size_t i = 0; i < kBuildingServiceNames.size(); ++i)
        CTvxArx::addWrapperHandler(kBuildingServiceNames[i], kBuildingServiceHandlers[i]);
}

int unregisterBuildingServices()
{
    int removed = 0;
    for (const char* name : kBuildingServiceNames)
        removed += CTvxArx::removeWrapperHandler(name) ? 1 : 0;
    return removed;
}

} // namespace housedesk::building
