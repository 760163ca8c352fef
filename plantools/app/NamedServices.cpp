// The named services of plantools.
#include "plantools/app/NamedServices.h"

#include "plantools/app/FacilityLabels.h"
#include "plantools/app/RadiatorServices.h"

#include "platform/frame3d/tvxLabelManager.h"
#include "platform/win/WinModule.h"

#include <array>

namespace plantools::app {
namespace {

// Ties service names to handlers in one table, which registration walks and removal uses to find
// the owning module. The services for inserting blocks and drawing schemes are thin forwarders:
// they look up a lent handler at each call, so a tool can lend or withdraw it without registering
// again. With nothing lent they print that the service is unavailable and return null.
const std::array<NamedService, 6> kServices{{
    {"QXDrawRadiator", &drawRadiatorService},
    {"QXLabelRadiator", &labelRadiatorService},
    {"QXGetCurStdRadiatorWidth", &getStdRadiatorWidthService},
    {"QXGetRadiatorData", &getRadiatorDataService},
    {"QXInsertBlockToPipe", &insertBlockToPipeService},
    {"QXDrawScheme", &drawSchemeService},
}};

} // namespace

std::span<const NamedService> namedServices()
{
    return kServices;
}

void registerNamedServices()
{
    for (const NamedService& service : kServices)
        CTvxArx::addWrapperHandler(service.name, service.handler);
    tvxLabelManager::instance().setLabelUpdateFunc(kFacilityLabelGroup, &updateFacilityLabel);
}

// Removal goes by owning module, not by name. The address of the table's first handler stands for
// all of them, so that entry must stay a function built into this module.
void unregisterNamedServices()
{
    tvxLabelManager::instance().removeLabelUpdateFunc(kFacilityLabelGroup);
    // Only the handlers of this module go: a name another module has taken over stays its.
    const HMODULE own =
        win::moduleFromAddress(reinterpret_cast<const void*>(kServices.front().handler));
    CTvxArx::removeHandlersOfModule(own);
}

hostlink::WrapperHandler& blockToPipeHandler()
{
    static hostlink::WrapperHandler handler = nullptr;
    return handler;
}

basekit::CNode* insertBlockToPipeService(basekit::CNode* request)
{
    if (hostlink::WrapperHandler handler = blockToPipeHandler())
        return handler(request);
    return serviceNotAvailable("QXInsertBlockToPipe");
}

hostlink::WrapperHandler& drawSchemeHandler()
{
    static hostlink::WrapperHandler handler = nullptr;
    return handler;
}

basekit::CNode* drawSchemeService(basekit::CNode* request)
{
    if (hostlink::WrapperHandler handler = drawSchemeHandler())
        return handler(request);
    return serviceNotAvailable("QXDrawScheme");
}

} // namespace plantools::app
